      * Action line shared by the screens.
       01  ACTIONS.
           05  ACTION       PIC X(2)   LINE 24 COL 2.
