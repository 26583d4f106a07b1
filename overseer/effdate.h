// The effective-date window over fields.btf of an application directory.
#pragma once

void EffectiveDate_Open(const char* directory);
void EffectiveDate_Refresh();
