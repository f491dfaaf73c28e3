// pad_script.js -- a gamepad that a page test plays: navigator.getGamepads
// scripted with one pad in the standard mapping, and its changes held
// until the page has looked at them.
'use strict';
const h = require('./harness.js');

// The pad, and the count of the page's looks at it.  Not connected until
// the test plugs it in.
function scriptedPad() {
  const pad = {
    index: 0, id: 'scripted pad', mapping: 'standard', connected: false, timestamp: 0,
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    axes: [0, 0, 0, 0],
  };
  window.scriptedPad = pad;
  window.padLooks = 0;
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value: () => {
      ++window.padLooks;
      return [pad.connected ? pad : null, null, null, null];
    },
  });
}

// The page looks at its pads at each of the browser's frames: a change is
// held until it has looked once, as a real pad holds it for as long as a
// finger does.
async function change(page, fn, arg) {
  const looks = await page.evaluate((source, arg) => {
    new Function('pad', 'arg', source)(window.scriptedPad, arg);
    return window.padLooks;
  }, `(${fn})(pad, arg)`, arg);
  await h.until(page, (n) => window.padLooks > n, looks).catch(() => {
    throw new Error(`the page never looked at its pad after a change (${looks} looks before it)`);
  });
}
const hold = (page, button) => change(page, (pad, b) => { pad.buttons[b].pressed = true; pad.buttons[b].value = 1; }, button);
const letGo = (page, button) => change(page, (pad, b) => { pad.buttons[b].pressed = false; pad.buttons[b].value = 0; }, button);
const tapButton = async (page, button) => {
  await hold(page, button);
  await letGo(page, button);
};
const stick = (page, x, y) => change(page, (pad, [ax, ay]) => { pad.axes[0] = ax; pad.axes[1] = ay; }, [x, y]);

// The standard mapping's buttons.
const buttons = { A: 0, B: 1, start: 9, up: 12, down: 13, left: 14, right: 15 };

// Plugs the pad in: the page learns of it as a browser tells it.
const plugIn = (page) => page.evaluate(() => {
  window.scriptedPad.connected = true;
  window.dispatchEvent(new Event('gamepadconnected'));
});

module.exports = { scriptedPad, change, hold, letGo, tapButton, stick, buttons, plugIn };
