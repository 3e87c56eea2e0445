// Engine objects such as Locks and queues have no destroy operation: the engine keeps them for
// the life of the process. Tests that create their own keep them reachable the same way, so the
// leak checker reports only real leaks.
#pragma once

#include <vector>

namespace ql::test {

template <class T>
T KeepForProcess(T object) {
    static std::vector<const void*>* kept = new std::vector<const void*>();
    kept->push_back(static_cast<const void*>(object));
    return object;
}

}  // namespace ql::test
