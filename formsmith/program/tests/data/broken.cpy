       01  BROKEN.
           05  FIELD-WITHOUT-PLACE  PIC X(8).
