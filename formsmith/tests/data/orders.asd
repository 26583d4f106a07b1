* Order entry: one control of each kind above a list of a simple and a complex column.
@TABLE="ORDERS"
   @LABEL="Order entry"
   @TEXT="Orders of the day"
   @MENU="ORDMENU"
   @HEADER
      @LABEL="Order header"
      @TEXTEDIT
         @FIELD="ORDNO"
         @LABEL="order number"
         @WIDTH=8
         @KEY=Y
         @JUST=R
      @CHECK
         @FIELD="RUSH"
         @LABEL="rush order"
         @ON="Y"
         @OFF="N"
      @RADIO
         @FIELD="SHIP"
         @LABEL="ship by"
         @VALUE="A"
            @LABEL="air and sea"
         @VALUE="R"
            @LABEL="road"
      @CBOX
         @FIELD="CUR"
         @LABEL="currency"
         @CITEM="usd"
            @LABEL="US dollar"
         @CITEM="eur"
            @LABEL="Euro"
   @LINE
      @LABEL="Lines"
      @ROWS=5
      @COLUMN=1
         @FIELD="ITEM"
         @HEADING="Item_Code"
         @LABEL="item code"
         @WIDTH=6
         @KEY=Y
         @JUST=L
      @COLX=2
         @NAME="AMOUNT"
         @FIELD="QTY"
         @FIELD="PRICE"
         @HEADING="Amount"
         @LABEL="amount"
         @WIDTH=10
         @JUST=R
         @MASK=NUM
@END
