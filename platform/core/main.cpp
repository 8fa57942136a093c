// The program's entry on platforms that start at main: hands over to WinMain.
#include "process.h"

int main(int argc, char** argv) { layer::StartProcess(argc, argv); }
