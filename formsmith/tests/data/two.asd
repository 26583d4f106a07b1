* Two blocks: an order window with header controls and a list, and a plain customer list.
@TABLE="ORDERS"
   @LABEL="Order entry"
   @TEXT="Orders of the day"
   @HEADER
      @LABEL="Order header"
      @TEXTEDIT
         @FIELD="ORDNO"
         @LABEL="order number"
         @WIDTH=8
         @KEY=Y
         @JUST=R
      @TEXTEDIT
         @FIELD="ORDDATE"
         @LABEL="date of order"
         @WIDTH=10
         @JUST=L
      @CHECK
         @FIELD="RUSH"
         @LABEL="rush order"
         @ON="Y"
         @OFF="N"
         @YCOORD=1
      @RADIO
         @FIELD="SHIP"
         @LABEL="ship by"
         @VALUE="A"
            @LABEL="air"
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
      @YCOORD=6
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
@TABLE="CUSTOMERS"
   @LABEL="Customers"
   @MENU="CUSTMENU"
   @LINE
      @ROWS=10
      @COLUMN=1
         @FIELD="CUSTNO"
         @HEADING="Customer"
         @WIDTH=8
         @JUST=L
@END
