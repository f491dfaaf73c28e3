// silent_display.cpp -- helper of the window tests: an X display that takes
// connections and never answers, as a hung or stopped server does.
//
//   silent_display FILE
//
// Listens on the abstract socket of a free display number, which the X
// library tries first, and writes ":N" and a line end to FILE; then
// "connected" on a line of its own once a client has connected and sent
// its first bytes.  Reads whatever clients send and runs until killed.
#include <poll.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int listen_on_free_display(int* number) {
    for (int n = 500; n < 1000; ++n) {
        char name[64];
        int length = std::snprintf(name, sizeof name, "/tmp/.X11-unix/X%d", n);
        struct stat info;
        if (stat(name, &info) == 0) continue;  // a real server's file
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name, static_cast<size_t>(length));
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(fd, 8) == 0) {
            *number = n;
            return fd;
        }
        close(fd);
    }
    return -1;
}

void say(const char* path, const char* text) {
    FILE* file = std::fopen(path, "a");
    if (file == nullptr) return;
    std::fputs(text, file);
    std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: silent_display FILE\n");
        return 2;
    }
    int number;
    int server = listen_on_free_display(&number);
    if (server < 0) {
        std::perror("silent_display: no free display number");
        return 1;
    }
    char line[32];
    std::snprintf(line, sizeof line, ":%d\n", number);
    say(argv[1], line);

    std::vector<pollfd> watched = {{server, POLLIN, 0}};
    for (;;) {
        if (poll(watched.data(), watched.size(), -1) < 0) continue;
        if (watched[0].revents & POLLIN) {
            int client = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) watched.push_back({client, POLLIN, 0});
        }
        for (size_t i = 1; i < watched.size(); ++i) {
            if (watched[i].revents == 0) continue;
            char bytes[4096];
            ssize_t got = read(watched[i].fd, bytes, sizeof bytes);
            if (got > 0) {
                say(argv[1], "connected\n");
                continue;
            }
            close(watched[i].fd);
            watched.erase(watched.begin() + static_cast<ptrdiff_t>(i--));
        }
    }
}
