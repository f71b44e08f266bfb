//===-- tests/design/PcfProbe.cpp - the memory test's child: reads a constraint file -===//
//
// Run in a child so that the child's peak resident size is the reader's own. Prints
// "<records> <set_io lines>" or the reader's error.
//
//===------------------------------------------------------------------------------===//
#include "Pcf.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.pcf\n", argv[0]);
        return 2;
    }
    VnTool::PcfFile pcf;
    std::string error;
    if (!pcf.ParseFile(argv[1], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::size_t setIo = 0;
    for (const auto& line : pcf.Lines()) {
        setIo += line.kind == VnTool::PcfLine::Kind::SetIo ? 1 : 0;
    }
    std::printf("%zu %zu\n", pcf.Lines().size(), setIo);
    return 0;
}
