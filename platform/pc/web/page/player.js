// player.js -- what every screen that plays a program needs, on the page
// (page.js) and in a player that other pages embed (element.js): the
// module fetched and compiled once and an instance for each run, the
// browser's timers made exact enough for the PC's waits, the speaker, the
// text screen drawn as the window draws it, the keys typed to the PC, and
// the files each program reads and a folder of the server to fetch them
// from.  The build puts it before each of those scripts, in one closure.
//
// In the single page that holds everything (anim-offline.html, made by
// offline.js) window.animOffline holds the modules and the sample sets,
// compressed, and nothing is fetched.
  const programs = ['anim1', 'anim2', 'anim3', 'anim4'];
  const offline = window.animOffline || null;
  // Where the other files are: beside this script.
  const scriptBase = new URL('.', (document.currentScript && document.currentScript.src) || location.href);
  const fromFile = location.protocol === 'file:';

  // A failure that the page tells as it is, in words for the visitor.
  class Told extends Error {}
  const told = (message) => new Told(message);
  const replaced = (e) => e && e.name === 'AbortError';

  // A timer's callback runs in a task of its own nesting level, and timers
  // set from five such levels deep are clamped to 4 ms.  A short wait first
  // passes through a message, whose task starts every timer from level 0,
  // so that a pause of 1 ms is 1 ms.
  const clampedBelow = 4;
  const channel = new MessageChannel();
  let hops = [];
  channel.port1.onmessage = () => {
    const due = hops;
    hops = [];
    for (const f of due) f();
  };
  const hop = (f) => {
    hops.push(f);
    channel.port2.postMessage(null);
  };
  // A timer fires a little after its delay, by as much as the machine
  // takes to get to it: the waits learn how much, and set their timers that
  // much sooner.
  let timerLateness = 0.25;
  const learnLateness = (late) => {
    timerLateness = Math.min(2, Math.max(0, timerLateness + (late - timerLateness) / 8));
  };
  // A timer that fires this close before its deadline ends the wait: one
  // more timer would come later still.
  const wakeSlack = 0.6;
  // Browsers take timer delays up to 2^31 - 1 ms and fire longer ones at once.
  const longestTimer = 0x7fffffff;

  // ---- fetching ------------------------------------------------------------

  // How long a file may take to arrive before the page gives up on it.
  const patience = 30000;

  // Why a fetch failed, in words for the visitor.
  function fetchFailure(what) {
    if (fromFile) {
      return told(`The page cannot fetch ${what}: it was opened from a file, and a browser fetches no other file ` +
        'for such a page. Open anim-offline.html, the page that holds everything, or open this page from a web ' +
        'server.');
    }
    return told(`The page cannot fetch ${what}: the server does not answer.`);
  }

  // The answer for url and at most limit bytes of its body (all of it
  // without a limit), within patience; signal drops it.  Null when the
  // server has no such file.
  async function fetchBytes(url, what, signal, limit = Infinity) {
    const controller = new AbortController();
    const drop = () => controller.abort();
    if (signal) {
      if (signal.aborted) drop();
      signal.addEventListener('abort', drop);
    }
    let late = false;
    const timer = setTimeout(() => {
      late = true;
      controller.abort();
    }, patience);
    try {
      const response = await fetch(url, { credentials: 'same-origin', signal: controller.signal });
      if (response.status === 404 || response.status === 410) return null;
      if (!response.ok) throw told(`The page cannot fetch ${what}: the server answers ${response.status} ${response.statusText}.`);
      return await readUpTo(response, limit);
    } catch (e) {
      if (e instanceof Told) throw e;
      if (late) throw told(`The page cannot fetch ${what}: nothing came in ${patience / 1000} s.`);
      if (replaced(e) || (signal && signal.aborted)) throw e;
      throw fetchFailure(what);
    } finally {
      clearTimeout(timer);
      if (signal) signal.removeEventListener('abort', drop);
    }
  }

  // A body read only as far as it is needed: a picture larger than the
  // program reads is cut there, as the program cuts it.
  async function readUpTo(response, limit) {
    if (limit === Infinity || !response.body) {
      const all = new Uint8Array(await response.arrayBuffer());
      return all.length > limit ? all.subarray(0, limit) : all;
    }
    const reader = response.body.getReader();
    const parts = [];
    let size = 0;
    while (size < limit) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      size += value.length;
    }
    reader.cancel().catch(() => {});
    const bytes = new Uint8Array(Math.min(size, limit));
    let at = 0;
    for (const part of parts) {
      const take = Math.min(part.length, bytes.length - at);
      bytes.set(part.subarray(0, take), at);
      at += take;
    }
    return bytes;
  }

  // The bytes of base64 text compressed with gzip, as offline.js keeps them.
  async function unpack(base64) {
    const text = atob(base64);
    const packed = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) packed[i] = text.charCodeAt(i);
    const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // ---- the module ----------------------------------------------------------

  // The compiled module, fetched (or unpacked) and compiled once for every
  // run.
  const compiled = (async () => {
    if (typeof createAnimModule !== 'function') throw fetchFailure('its program, anim.js');
    if (offline) {
      try {
        return await WebAssembly.compile(await unpack(offline.wasm));
      } catch (e) {
        throw told(`The program in this file is damaged (${e.message}).`);
      }
    }
    const bytes = await fetchBytes(new URL('anim.wasm', scriptBase), 'its program, anim.wasm');
    if (bytes === null) throw told('The page cannot fetch its program: the server has no anim.wasm.');
    try {
      return await WebAssembly.compile(bytes);
    } catch (e) {
      throw told(`The program anim.wasm that the server gave is damaged (${e.message}).`);
    }
  })();
  compiled.catch(() => {});

  // A fresh instance of the module over host; lines of standard error go
  // to printErr.
  async function instantiate(host, printErr) {
    const module = await compiled;
    return new Promise((resolve, reject) => {
      createAnimModule({
        host,
        print: () => {},
        printErr,
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(module, imports).then((instance) => receive(instance), reject);
          return {};
        },
      }).then(resolve, reject);
    });
  }

  // A string in the module's memory, for the caller to free.
  function cString(module, text) {
    const size = text.length * 3 + 1;
    const at = module._malloc(size);
    module.stringToUTF8(text, at, size);
    return at;
  }

  const isExit = (e) => e === 'unwind' || (e && e.name === 'ExitStatus');


  // Wakes resume at deadline on the page's clock: timers count whole
  // milliseconds, so the wake comes within about half of one of it, either
  // side.  Even a wait that is over gives the browser its thread once.
  // Returns what drops the wake.
  function armWake(deadline, resume) {
    let timer = 0;
    let dropped = false;
    const arm = (fromMessage) => {
      if (dropped) return;
      const left = deadline - performance.now();
      if (left < wakeSlack) resume();
      else if (left < clampedBelow && !fromMessage) hop(() => arm(true));
      else if (left < longestTimer) {
        const delay = Math.max(0, Math.round(left - timerLateness));
        const armedAt = performance.now();
        timer = setTimeout(() => {
          learnLateness(performance.now() - armedAt - delay);
          arm(false);
        }, delay);
      }
    };
    if (deadline - performance.now() < clampedBelow) hop(() => arm(true));
    else arm(false);
    return () => {
      dropped = true;
      clearTimeout(timer);
    };
  }

  // A key for the PC, as a keydown event gives it, repeat when the key is
  // held: what the host did with it (0 not taken, 1 taken, 2 one of the
  // window's own keys).
  function typeKey(module, code, key, shift, ctrl, alt, capsLock = false, numLock = false, repeat = false) {
    // Two names of up to 31 bytes each, as web_host.cpp keeps them.
    const names = module._web_key_names();
    module.stringToUTF8(code || '', names, 32);
    module.stringToUTF8(key || '', names + 32, 32);
    return module._web_key_down(shift, ctrl, alt, capsLock, numLock, repeat ? 1 : 0);
  }

  // Gamepads, polled at each of the browser's frames while one is there:
  // send(index, pressed, x, y), the buttons of the standard mapping pressed
  // as bits, the left stick from -32767 to 32767; a pad gone sends nothing
  // pressed.
  function watchPads(send) {
    let polling = false;
    const poll = () => {
      polling = false;
      for (const pad of navigator.getGamepads()) {
        if (!pad) continue;
        polling = true;
        send(pad.index, pad.buttons.reduce((bits, b, i) => bits | b.pressed << i, 0),
          pad.axes[0] * 32767 | 0, pad.axes[1] * 32767 | 0);
      }
      if (polling) requestAnimationFrame(poll);
    };
    addEventListener('gamepadconnected', () => polling || poll());
    addEventListener('gamepaddisconnected', (event) => send(event.gamepad.index, 0, 0, 0));
  }

  // Puts a set's files into the module's folder, where the PC finds them:
  // the name of a file that does not fit, or null.
  function putFiles(module, files) {
    for (const [name, bytes] of files) {
      const nameAt = cString(module, name);
      const at = module._web_file_room(nameAt, bytes.length);
      module._free(nameAt);
      if (at === 0) return name;
      module.HEAPU8.set(bytes, at);
    }
    return null;
  }

  // A download of bytes under name, as a link the visitor clicked.
  function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // ---- what a program reads ------------------------------------------------

  // What the window's line at a fatal stop says of the pictures, without
  // the picture tool's command that follows on it.
  const factsOf = (line) => line.replace(/; 'pictool .*$/s, '').replace(/;.*$/s, '');

  // The line in the page's words: the same facts, and what to do here,
  // where the source's place is and again what to do after.
  function inPageWords(line, program, source) {
    const facts = factsOf(line);
    const found = /^(anim[1-4]): cannot load ([^:]+): (.*)$/s.exec(facts);
    if (!found) return `${facts}.`;
    const [, , file, problem] = found;
    const wanted = knownFiles && knownFiles[program].find((f) => f.name.toLowerCase() === file.toLowerCase());
    const picture = wanted ? `${file}, the picture of ${wanted.size} bytes that ${program} reads,` : file;
    const { place, again } = source;
    let todo;
    if (problem === 'there is no such file') todo = `Add ${picture} to ${place}${again}.`;
    else if (/^it (holds|is shorter)/.test(problem)) todo = `Put all of ${picture} in ${place}${again}.`;
    else todo = `${file} in ${place} cannot be read: put a copy that can be in its place${again}.`;
    return `${facts}. ${todo}`;
  }


  // The names and sizes of the files each program reads, in load order, as
  // the module itself gives them.
  let knownFiles = null;
  const catalogue = (async () => {
    const module = await instantiate({}, () => {});
    const lists = {};
    programs.forEach((program, n) => {
      const files = [];
      for (let i = 0; ; ++i) {
        const name = module.UTF8ToString(module._web_file_name(n + 1, i));
        if (name === '') break;
        files.push({ name, size: module._web_file_size(n + 1, i) });
      }
      lists[program] = files;
    });
    knownFiles = lists;
    return lists;
  })();
  catalogue.catch(() => {});

  // Fetches one file of a set, as far as the program reads it; a folder on
  // a server that tells letter case apart may hold DOS names in capitals or
  // in small letters.  Null when it is not there.
  async function fetchPicture(folder, name, size, signal) {
    const tried = new Set();
    for (const candidate of [name, name.toUpperCase(), name.toLowerCase()]) {
      if (tried.has(candidate)) continue;
      tried.add(candidate);
      const bytes = await fetchBytes(new URL(encodeURIComponent(candidate), folder), candidate, signal, size);
      if (bytes !== null) return bytes;
    }
    return null;
  }

  // A set in a folder of the server: the files the program asks for, those
  // that are there; a folder with none of them is told as not there.
  function folderSource(folder, label, given) {
    return {
      label,
      folder: given,
      place: `the folder ${given} on this server`,
      again: ', and play again',
      async files(program, signal) {
        const list = (await catalogue)[program];
        const found = await Promise.all(list.map(({ name, size }) => fetchPicture(folder, name, size, signal)));
        const files = new Map();
        list.forEach(({ name }, i) => {
          if (found[i] !== null) files.set(name, found[i]);
        });
        if (files.size === 0) {
          throw told(`${program}: cannot play the pictures of ${given}: there is no such folder on this server ` +
            `(none of the ${list.length} files ${program} reads is there).`);
        }
        return files;
      },
    };
  }


  // ---- the speaker ---------------------------------------------------------

  // A speaker of its own for each screen, a square wave through WebAudio;
  // onSound(hz) hears what reaches it.  Browsers start audio only after a
  // gesture of the user: until the first touch, click or key the speaker is
  // silent, and it stays so where audio is refused.  Sound off and the
  // pause silence it as the window's do; the PC's tone is kept for after.
  const makeSpeaker = (onSound) => ({
    onSound,
    context: null,
    refused: false,
    oscillator: null,
    gain: null,
    pcHz: 0,
    hz: 0,
    muted: false,
    paused: false,
    rest: 0,
    volume: 0.12,
    unlock() {
      if (this.refused) return;
      if (!this.context) {
        try {
          this.context = new AudioContext();
        } catch (e) {
          this.refused = true;
          return;
        }
      }
      // A context made before the first gesture waits for one.
      if (this.hz !== 0) this.context.resume().catch(() => {});
      else this.context.suspend().catch(() => {});
      this.play(this.hz);
    },
    tone(hz) {
      this.pcHz = hz;
      this.apply();
    },
    apply() {
      const hz = this.muted || this.paused ? 0 : this.pcHz;
      if (hz === this.hz) return;
      this.onSound(hz);
      this.play(hz);
    },
    play(hz) {
      this.hz = hz;
      const audio = this.context;
      if (!audio) return;
      const now = audio.currentTime;
      clearTimeout(this.rest);
      if (hz !== 0) {
        if (audio.state !== 'running') audio.resume().catch(() => {});
        if (!this.oscillator) {
          this.oscillator = audio.createOscillator();
          this.oscillator.type = 'square';
          this.gain = audio.createGain();
          this.gain.gain.value = 0;
          this.oscillator.connect(this.gain).connect(audio.destination);
          this.oscillator.start();
        }
        this.oscillator.frequency.setValueAtTime(hz, now);
        // A few milliseconds of fade keep the edges from clicking.
        this.gain.gain.setTargetAtTime(this.volume, now, 0.002);
      } else if (this.oscillator) {
        this.gain.gain.setTargetAtTime(0, now, 0.002);
        this.oscillator.stop(now + 0.05);
        this.oscillator = null;
        // A silent context still runs its audio thread: let it rest.
        this.rest = setTimeout(() => {
          if (this.hz === 0) audio.suspend().catch(() => {});
        }, 500);
      }
    },
  });


  // ---- the text screen, drawn as the window draws it ------------------------

  // The text screen's fine strokes do not take an enlargement by 1.22 or so
  // pixel for pixel: as in the window, the picture is enlarged sharply by
  // the next whole multiple and then smoothed down to the screen's pixels,
  // on a canvas of their own over the picture's.  The graphics screen
  // keeps the browser's own sharp enlargement, which costs nothing a frame.
  // Paints canvas's text screen on sharp, inside box (the screen's element,
  // which holds both): draw() after each picture, hide() for graphics.
  function sharpPainter(canvas, sharp, box) {
    const sharpContext = sharp.getContext('2d', { alpha: false });
    const whole = document.createElement('canvas');
    const wholeContext = whole.getContext('2d', { alpha: false });

    function drawSharp() {
      const scale = window.devicePixelRatio || 1;
      const place = canvas.getBoundingClientRect();
      const around = box.getBoundingClientRect();
      const width = Math.max(1, Math.round(place.width * scale));
      const height = Math.max(1, Math.round(place.height * scale));
      sharp.style.left = `${place.left - around.left - box.clientLeft}px`;
      sharp.style.top = `${place.top - around.top - box.clientTop}px`;
      sharp.style.width = `${place.width}px`;
      sharp.style.height = `${place.height}px`;
      if (sharp.width !== width || sharp.height !== height) {
        sharp.width = width;
        sharp.height = height;
      }
      const kx = Math.max(1, Math.ceil(width / canvas.width));
      const ky = Math.max(1, Math.ceil(height / canvas.height));
      if (whole.width !== canvas.width * kx || whole.height !== canvas.height * ky) {
        whole.width = canvas.width * kx;
        whole.height = canvas.height * ky;
      }
      wholeContext.imageSmoothingEnabled = false;
      wholeContext.drawImage(canvas, 0, 0, whole.width, whole.height);
      sharpContext.imageSmoothingEnabled = true;
      sharpContext.imageSmoothingQuality = 'low';
      sharpContext.drawImage(whole, 0, 0, width, height);
      sharp.hidden = false;
      box.classList.add('text');
    }

    function hideSharp() {
      if (sharp.hidden) return;
      sharp.hidden = true;
      box.classList.remove('text');
    }

    // A screen that changes size (a turned phone, full screen) is drawn anew.
    new ResizeObserver(() => {
      if (!sharp.hidden) drawSharp();
    }).observe(box);
    return { draw: drawSharp, hide: hideSharp };
  }

