/* Picture effects library. It exports no function yet: the programs that ship it only carry it as a file. */
int quiblet_placeholder_unused;
