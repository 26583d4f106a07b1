      * Order entry screen: a header of order number, customer and date.
       01  ORDHDR.
           05  TITLE        PIC X(12)  LINE 1  COL 10.
           05  CUST-NO      PIC X(8)   LINE 3  COL 10.
           05  CUST-NAME    PIC X(20)  LINE 4  COL 10.
           05  ORDER-DATE   PIC 9(8)   LINE 5  COL 10.
