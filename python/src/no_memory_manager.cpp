// The inspector's core names the memory manager's test control for its
// fail_after option. Inside the Python package there is no memory manager:
// the grid's blocks come from the interpreter's own operator new, which no
// control can make fail, and the package never passes fail_after. So the
// control is there only to be linked, and asks for nothing.
extern "C" __attribute__((visibility("hidden"))) void Shw32FailAfter(long) { }
