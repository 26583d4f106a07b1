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

[BF2.BA1]
Label = Payments
Info = Vendor payments and their transactions
[SCR0.BF2.BA1]
Appl = FIN
Code = PAYM
Label = PAYM

[SCR1.BF2.BA1]
Appl = FIN
Code = SUSE
Label = SUSE

[BA2]
Label = Listings

[BF1.BA2]
Label = Documents
Info = Documents waiting for approval
[SCR0.BF1.BA2]
Appl = FIN
Code = SUSF
Label = SUSF

[BF2.BA2]
Label = Transactions
Info = Vendor transactions
[SCR0.BF2.BA2]
Appl = FIN
Code = VTRN
Label = VTRN

