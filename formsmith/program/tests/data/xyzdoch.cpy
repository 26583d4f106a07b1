      * Document XYZ, its header: six title fields, the order and the customer.
       01  XYZDOCH.
           05  T1           PIC X(4)   LINE 1  COL 1.
           05  T2           PIC X(4)   LINE 1  COL 10.
           05  T3           PIC X(4)   LINE 1  COL 20.
           05  T4           PIC X(4)   LINE 1  COL 30.
           05  T5           PIC X(4)   LINE 1  COL 40.
           05  T6           PIC X(4)   LINE 1  COL 50.
           05  ORD-NO       PIC X(8)   LINE 3  COL 10.
           05  CUST-NO      PIC X(8)   LINE 4  COL 10.
