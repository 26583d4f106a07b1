[BusinessHierarchy]
Signature = Halcyon Desktop 95
[BA1]
Label = Purchasing

[BF1.BA1]
Label = Vendors
Info = Vendor upkeep
[SCR0.BF1.BA1]
Appl = FIN
Code = VEND
Label = VEND

[SCR1.BF1.BA1]
Appl = FIN
Code = VITM
Label = VITM

