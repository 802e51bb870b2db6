/*
 * Passes the pre-fork symbol reservation and the child's free-list drop on to the toolbox.
 */
#include "kernel/memory.h"

#include <string>

#include "toolbox/pool.h"
#include "toolbox/tokenDict.h"

namespace UKernel {

void reserveSymbolRoom(std::size_t n) {
  Toolbox::TokenID<std::string>::dict().reserve(n);
}

void dropFreeLists() { Toolbox::forgetFreeLists(); }

}  // namespace UKernel
