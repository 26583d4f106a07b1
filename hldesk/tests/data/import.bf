[BusinessHierarchy]
Signature = Halcyon Desktop 95
[BA1]
Label = Payables

[BF1.BA1]
Label = Vendors
Info = Payables vendors
[SCR0.BF1.BA1]
Appl = FIN
Code = VITM
Label = VITM

[BF2.BA1]
Label = Transactions
Info = Vendor transactions
[SCR0.BF2.BA1]
Appl = FIN
Code = VTRN
Label = VTRN

