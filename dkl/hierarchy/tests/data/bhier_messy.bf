; windows may come before their business function, functions before their area
key before any section = dropped
[SCR9.BF7.BA3]
appl=FIN
CODE =  VEND
Label=Vendor   
[BF7.BA3]
label = Vendors
Info = Vendor upkeep
Icon = vend.bmp
[ba1]
Label = not an area: kinds are told with case
[BA3]
Label = Purchasing
[BF9.BA3]
Label = Invoices
Info =
[SCR0.BF9.BA3]
Appl = FIN
Code = INV
Label = Invoice
[BF3.BA9]
Label = orphan: its area does not exist
[SCR0.BF3.BA9]
Appl = FIN
[Other]
Signature = not the header
[BusinessHierarchy]
Signature = Halcyon Desktop 95
[SCR1.BF7.BA3]
Appl = FIN
Code = VITM
Label = Vendor items
[BA4]
Label = Sales
[SCR9.BF7.BA3]
Code = second value of a key loses to the first
