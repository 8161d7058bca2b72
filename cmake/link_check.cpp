// Linked with one library whole and its declared dependencies alone (see CMakeLists.txt): the
// link succeeds only if the library calls nothing outside them.
int main() { return 0; }
