* Document ABCD, its header: the order number and the customer.
@TABLE="ABCDDOCH"
   @LABEL="Order header"
   @HEADER
      @LABEL="Order"
      @TEXTEDIT
         @FIELD="ORDNO"
         @LABEL="order number"
         @WIDTH=8
      @TEXTEDIT
         @FIELD="CUSTNO"
         @LABEL="customer"
         @WIDTH=8
@END
