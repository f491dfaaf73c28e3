// web_host.js -- the imports of web_host.cpp: each hands its call on to the
// page's host object (page.js), which the page gives the module as
// Module.host when it creates it.
mergeInto(LibraryManager.library, {
  web_show: function (rgba, width, height, mode, text) {
    Module['host']['show'](HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, mode, UTF8ToString(text));
  },
  web_sleep: function (deadline, untilInput) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['host']['sleep'](deadline, untilInput !== 0, wakeUp);
    });
  },
  web_wait_begins: function (ms) {
    Module['host']['waitBegins'](ms);
  },
  web_tone: function (divisor, hz) {
    Module['host']['tone'](divisor, hz);
  },
  web_output: function (text, length) {
    Module['host']['output'](HEAPU8.slice(text, text + length));
  },
  web_end: function (status) {
    Module['host']['end'](status);
  },
  web_fullscreen: function () {
    Module['host']['fullscreen']();
  },
  web_paused: function (paused) {
    Module['host']['paused'](paused !== 0);
  },
  web_show_keys: function (shown) {
    var keys = Module['host']['keys'];
    return keys && keys(shown !== 0) ? 1 : 0;
  },
  web_toggle_mute: function () {
    return Module['host']['toggleMute']() ? 1 : 0;
  },
  web_screenshot: function (png, length) {
    return Module['host']['screenshot'](HEAPU8.slice(png, png + length));
  },
});
