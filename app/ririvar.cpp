// ririvar: the window program. Start-up, the event loop and shut-down are RunRirivar's; this file only
// chooses the pages the main window shows: the two query pages and the Comparison page.
#include "FramePages.h"
#include "RirivarProgram.h"

int main(int argc, char** argv) {
    return RunRirivar(argc, argv, [] { return std::make_unique<TFramePageFactory>(); });
}
