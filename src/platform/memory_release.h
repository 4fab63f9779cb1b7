#pragma once
// How the program's memory allocator hands freed memory back to the system.

namespace tob {

// Large blocks (pictures, textures, sound and drawing buffers) get mappings of their
// own, which go back to the system the moment they are freed, and the free end of the
// heap is given back too. By default the C library raises those limits as it sees
// large blocks freed, and then keeps such blocks in the heap, where freed room mostly
// stays with the program. Call once, first thing; nothing where the C library differs.
void returnFreedMemoryPromptly();

}  // namespace tob
