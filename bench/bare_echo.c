/* `novra_bare_echo`: the least a process can do to answer a manager's first lines, for
 * `novra_start_up` to put next to the engine. It reads its input a block at a time with the
 * system calls alone and answers "START n" with "OK" and "BEGIN" with the middle of an n x n
 * board, as the engine does; every other line goes unanswered. No C++ runtime, no stdio, no heap.
 */
#include <unistd.h>

static int begins_with(const char* line, const char* word) {
    while (*word != '\0')
        if (*line++ != *word++) return 0;
    return 1;
}

static void write_all(const char* from, long size) {
    while (size > 0) {
        const long n = write(1, from, (size_t)size);
        if (n <= 0) return;
        from += n;
        size -= n;
    }
}

/* "x,y" and a newline for the middle of a side x side board, written into `into`. */
static long middle_reply(int side, char* into) {
    char digits[12];
    long length = 0;
    for (int part = 0; part < 2; ++part) {
        int value = side / 2, count = 0;
        do digits[count++] = (char)('0' + value % 10);
        while ((value /= 10) != 0);
        while (count > 0) into[length++] = digits[--count];
        into[length++] = part == 0 ? ',' : '\n';
    }
    return length;
}

static int side = 20;

static void answer(const char* line) {
    if (begins_with(line, "START ")) {
        side = 0;
        for (const char* at = line + 6; *at >= '0' && *at <= '9' && side < 1000; ++at)
            side = side * 10 + (*at - '0');
        write_all("OK\n", 3);
    } else if (begins_with(line, "BEGIN")) {
        char reply[24];
        write_all(reply, middle_reply(side, reply));
    }
}

int main(void) {
    char buffer[4096], line[160];
    long used = 0;
    for (;;) {
        const long n = read(0, buffer, sizeof buffer);
        if (n <= 0) return 0;
        for (long i = 0; i < n; ++i) {
            if (buffer[i] == '\n') {
                line[used] = '\0';
                answer(line);
                used = 0;
            } else if (used < (long)sizeof line - 1) {
                line[used++] = buffer[i];
            }
        }
    }
}
