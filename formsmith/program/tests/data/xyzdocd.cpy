      * Document XYZ, its detail: six title fields and two item lines.
       01  XYZDOCD.
           05  T1           PIC X(4)   LINE 1  COL 1.
           05  T2           PIC X(4)   LINE 1  COL 10.
           05  T3           PIC X(4)   LINE 1  COL 20.
           05  T4           PIC X(4)   LINE 1  COL 30.
           05  T5           PIC X(4)   LINE 1  COL 40.
           05  T6           PIC X(4)   LINE 1  COL 50.
           05  ITEM         PIC X(10)  LINE 5  COL 10.
           05  QTY          PIC 9(4)   LINE 5  COL 30.
           05  ITEM         PIC X(10)  LINE 6  COL 10.
           05  QTY          PIC 9(4)   LINE 6  COL 30.
