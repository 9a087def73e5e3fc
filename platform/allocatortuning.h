// How the C library's allocator treats the program's large blocks.
#pragma once

// Called first thing in main(). From then on every block of 128 KiB and more is mapped on its own
// and given back to the system when freed. glibc otherwise raises that threshold to the largest
// block freed so far, after which the phone loads' large, short-lived buffers (socket reads, a
// table's arrays) are carved out of each thread's heap and leave it in pieces the lists read next
// cannot use: at four times a large phone that kept some 30 MB resident for nothing. Safe to call
// more than once.
void mapLargeBlocksApart();

// Gives the free pages of every arena of the C library's allocator back to the system. Does nothing
// under the address sanitizer, whose allocator stands in for the C library's (whose arenas are then
// never set up, and trimming them would crash).
void giveBackFreedMemory();
