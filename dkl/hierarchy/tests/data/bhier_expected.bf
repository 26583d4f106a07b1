[BusinessHierarchy]
Signature = Halcyon Desktop 95
[BA1]
Label = Purchasing

[BF1.BA1]
Label = Vendors
Info = Vendor upkeep
Icon = vend.bmp

[SCR0.BF1.BA1]
Appl = FIN
Code = VEND
Label = Vendor

[SCR1.BF1.BA1]
Appl = FIN
Code = VITM
Label = Vendor items

[BF2.BA1]
Label = Invoices
Info = 
[SCR0.BF2.BA1]
Appl = FIN
Code = INV
Label = Invoice

[BA2]
Label = Sales

