// kwin_shot.cpp -- helper of the Wayland tests: the whole of KWin's output
// in its device pixels, as an RGB PNG that screen_check reads.  It asks
// KWin's screenshot interface on the session bus (CaptureWorkspace, in the
// output's native resolution), which KWin answers for any client when it
// runs with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1; the pixels come
// through a pipe.
//
//   kwin_shot OUT.png
//
// Exit status 0 with the picture written; 1 while KWin offers no
// screenshots on the bus yet (it starts its effects after its socket);
// 2 when it gives none (with the reason on standard error).
#include <dbus/dbus.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/pc/kit/png_write.h"

namespace {

// QImage's formats that KWin gives its pictures in.
constexpr uint32_t qimage_rgb32 = 4, qimage_argb32 = 5, qimage_argb32_premultiplied = 6;
constexpr uint32_t qimage_rgbx8888 = 16, qimage_rgba8888 = 17, qimage_rgba8888_premultiplied = 18;

int refuse(const std::string& why) {
    fprintf(stderr, "kwin_shot: %s\n", why.c_str());
    return 2;
}

void append_option(DBusMessageIter* options, const char* key, dbus_bool_t value) {
    DBusMessageIter entry, variant;
    dbus_message_iter_open_container(options, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_BOOLEAN_AS_STRING, &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &value);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(options, &entry);
}

struct Results {
    uint32_t width = 0, height = 0, stride = 0, format = 0;
    std::string type;
};

Results read_results(DBusMessage* reply) {
    Results r;
    DBusMessageIter top, entries;
    if (!dbus_message_iter_init(reply, &top) || dbus_message_iter_get_arg_type(&top) != DBUS_TYPE_ARRAY) return r;
    for (dbus_message_iter_recurse(&top, &entries); dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&entries)) {
        DBusMessageIter entry, value;
        dbus_message_iter_recurse(&entries, &entry);
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        dbus_message_iter_next(&entry);
        dbus_message_iter_recurse(&entry, &value);
        int type = dbus_message_iter_get_arg_type(&value);
        if (type == DBUS_TYPE_UINT32 || type == DBUS_TYPE_INT32) {
            uint32_t n = 0;
            dbus_message_iter_get_basic(&value, &n);
            if (strcmp(key, "width") == 0) r.width = n;
            if (strcmp(key, "height") == 0) r.height = n;
            if (strcmp(key, "stride") == 0) r.stride = n;
            if (strcmp(key, "format") == 0) r.format = n;
        } else if (type == DBUS_TYPE_STRING && strcmp(key, "type") == 0) {
            const char* text = nullptr;
            dbus_message_iter_get_basic(&value, &text);
            r.type = text;
        }
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fprintf(stderr, "usage: kwin_shot OUT.png\n"), 2;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get(DBUS_BUS_SESSION, &error);
    if (bus == nullptr) return refuse(std::string("no session bus: ") + error.message);
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return refuse("no pipe");
    DBusMessage* call = dbus_message_new_method_call("org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                                     "org.kde.KWin.ScreenShot2", "CaptureWorkspace");
    DBusMessageIter arguments, options;
    dbus_message_iter_init_append(call, &arguments);
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &options);
    append_option(&options, "native-resolution", TRUE);
    dbus_message_iter_close_container(&arguments, &options);
    dbus_message_iter_append_basic(&arguments, DBUS_TYPE_UNIX_FD, &pipe_ends[1]);
    // The pixels may come before the answer, or after it: they are read
    // meanwhile, until KWin closes its end.
    std::vector<uint8_t> raw;
    std::thread reader([&] {
        uint8_t chunk[65536];
        for (ssize_t n; (n = read(pipe_ends[0], chunk, sizeof chunk)) > 0;) raw.insert(raw.end(), chunk, chunk + n);
    });
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 30000, &error);
    // The call holds a copy of the end KWin writes to; the pixels end when
    // KWin closes its own.
    dbus_message_unref(call);
    close(pipe_ends[1]);
    reader.join();
    if (reply == nullptr) {
        bool not_yet = dbus_error_has_name(&error, DBUS_ERROR_SERVICE_UNKNOWN) ||
                       dbus_error_has_name(&error, DBUS_ERROR_NAME_HAS_NO_OWNER) ||
                       dbus_error_has_name(&error, DBUS_ERROR_UNKNOWN_OBJECT) ||
                       dbus_error_has_name(&error, DBUS_ERROR_UNKNOWN_METHOD);
        refuse(std::string("KWin gives no screenshot: ") + error.message);
        return not_yet ? 1 : 2;
    }
    Results r = read_results(reply);
    if (r.type != "raw" || r.width == 0 || r.height == 0 || r.stride < r.width * 4)
        return refuse("not a raw picture: type '" + r.type + "', " + std::to_string(r.width) + " x " +
                      std::to_string(r.height) + ", stride " + std::to_string(r.stride));
    if (raw.size() < static_cast<size_t>(r.stride) * r.height)
        return refuse("the picture came cut short: " + std::to_string(raw.size()) + " bytes");
    bool words = r.format == qimage_rgb32 || r.format == qimage_argb32 || r.format == qimage_argb32_premultiplied;
    bool bytes = r.format == qimage_rgbx8888 || r.format == qimage_rgba8888 || r.format == qimage_rgba8888_premultiplied;
    if (!words && !bytes) return refuse("a picture in QImage format " + std::to_string(r.format));
    // The desktop is opaque: the alpha is left out either way.
    std::vector<uint8_t> rgb(static_cast<size_t>(r.width) * r.height * 3);
    for (uint32_t y = 0; y < r.height; ++y)
        for (uint32_t x = 0; x < r.width; ++x) {
            const uint8_t* p = &raw[static_cast<size_t>(y) * r.stride + x * 4];
            uint8_t* out = &rgb[(static_cast<size_t>(y) * r.width + x) * 3];
            if (words) {
                uint32_t v;
                memcpy(&v, p, 4);
                out[0] = v >> 16 & 0xFF, out[1] = v >> 8 & 0xFF, out[2] = v & 0xFF;
            } else {
                out[0] = p[0], out[1] = p[1], out[2] = p[2];
            }
        }
    int w = static_cast<int>(r.width), h = static_cast<int>(r.height);
    std::vector<uint8_t> png(png_room(w, h, 3));
    size_t length = encode_png(w, h, rgb.data(), nullptr, 0, png.data());
    FILE* file = fopen(argv[1], "wb");
    if (length == 0 || file == nullptr || fwrite(png.data(), 1, length, file) != length || fclose(file) != 0)
        return refuse(std::string("cannot write ") + argv[1]);
    return 0;
}
