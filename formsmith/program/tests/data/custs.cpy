      * Customer screen.
       01  CUSTMAIN.
           05  CUST-NO      PIC X(8)   LINE 2  COL 12.
           05  NAME         PIC X(30)  LINE 3  COL 12.
           05  CITY         PIC X(15)  LINE 4  COL 12.
