// Velmora 3D: the program.

#include "Engine/Launch/LaunchMain.h"

int main(int argc, char** argv)
{
	return GuardedMain(argc, argv);
}
