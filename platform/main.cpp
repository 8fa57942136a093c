// The program's entry on platforms that start at main: hands over to WinMain.
#include "layer.h"

int main(int argc, char** argv) { layer::StartProcess(argc, argv); }
