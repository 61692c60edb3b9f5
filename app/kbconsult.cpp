// kbconsult: the console front end of the expert-system shell. See console_run.h.
#include "app/console_run.h"

int main(int argc, char** argv) {
    return console::Run(argc, argv);
}
