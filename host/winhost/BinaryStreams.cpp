// winhost writes its console output, log and scenario files byte for byte
// as simhost does: a line ends in "\n", not in "\r\n" as Windows' text mode
// would make it, so that tests and tools read the same on both hosts.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

const bool kBinary = [] {
  _fmode = _O_BINARY;  // files opened from now on
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

}  // namespace
