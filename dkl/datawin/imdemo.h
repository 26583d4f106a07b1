// Demonstration windows: the image demo (two alternating picture panels) and the chart demo (30
// numbers of a window charted in another).
#pragma once

void IMDEMO_OpenImageWin(void* appWindow, const char* module);
int IMDEMO_PushNfy(void* button, int event);
void IMDEMO_OpenDemoTaxWin(void* window);
void COUT_OpenWin(const char* module);
// The value a chart demo field charts: commas removed, then the standard decimal conversion
// (0 when the text does not begin with a number).
double COUT_FieldValue(const char* text);
