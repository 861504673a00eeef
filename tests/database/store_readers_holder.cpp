// Another program that keeps every reader of a WAL database out: it holds a read transaction and
// takes the write locks of all the WAL index's read marks. Prints "held" once it holds them and
// lets go when its standard input closes.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <database>\n", argv[0]);
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK)
        return 1;
    if (sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 1;
    // The WAL index's locks start at byte 120 of its file; read marks 0 to 4 are locks 3 to 7.
    const std::string shm = std::string(argv[1]) + "-shm";
    const int fd = ::open(shm.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return 1;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 120 + 3;
    lock.l_len = 5;
    if (::fcntl(fd, F_SETLK, &lock) != 0)
        return 1;
    std::printf("held\n");
    std::fflush(stdout);
    char buffer[64];
    while (::read(0, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
    sqlite3_close(db);
    return 0;
}
