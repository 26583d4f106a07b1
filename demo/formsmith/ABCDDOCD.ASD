* Document ABCD, its detail: the order lines.
@TABLE="ABCDDOCD"
   @LABEL="Order lines"
   @LINE
      @LABEL="Lines"
      @ROWS=5
      @COLUMN=1
         @FIELD="ITEM"
         @HEADING="Item"
         @LABEL="item"
         @WIDTH=6
         @JUST=L
      @COLUMN=2
         @FIELD="QTY"
         @HEADING="Quantity"
         @LABEL="quantity"
         @WIDTH=5
         @JUST=R
@END
