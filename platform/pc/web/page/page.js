// page.js -- the page around the players: the menu, the pictures a program
// reads, the on-screen keys, and the host object that the browser host
// (web_host.cpp, through web_host.js) hands its screen, waits, speaker,
// output, pause, screenshots and end to.
//
// Each run is a fresh instance of the one compiled module, so that a
// program always starts on a freshly powered PC.  What a run did is kept in
// window.animPage.run for scripts: the shows of the screen, the waits
// asked for, the tones and what reached the speaker, the output and the
// diagnosis, the screenshots and the exit status.
//
// The same script runs in the single page that holds everything
// (anim-offline.html, made by offline.js): there window.animOffline holds
// the module and the sample sets, compressed, and nothing is fetched.
'use strict';
(function () {
  const programs = ['anim1', 'anim2', 'anim3', 'anim4'];
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  // A desynchronized canvas goes to the screen on its own, past the page's
  // compositing: half the work for each frame.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const screenBox = $('screen');
  const offline = window.animOffline || null;
  // Where the page's other files are: beside this script.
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

  // ---- the speaker ---------------------------------------------------------

  // A square wave through WebAudio.  Browsers start audio only after a
  // gesture of the user: until the first touch, click or key the speaker is
  // silent, and it stays so where audio is refused.  Sound off and the
  // pause silence it as the window's do; the PC's tone is kept for after.
  const speaker = {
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
      if (current) current.info.sounds.push([performance.now(), hz]);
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
  };

  function toggleMute() {
    speaker.muted = !speaker.muted;
    speaker.apply();
    $('mute').setAttribute('aria-pressed', String(speaker.muted));
    $('mute').textContent = speaker.muted ? 'Sound on' : 'Sound off';
  }

  // ---- the text screen, drawn as the window draws it ------------------------

  // The text screen's fine strokes do not take an enlargement by 1.22 or so
  // pixel for pixel: as in the window, the picture is enlarged sharply by
  // the next whole multiple and then smoothed down to the screen's pixels,
  // on a canvas of their own over the picture's.  The graphics screen
  // keeps the browser's own sharp enlargement, which costs nothing a frame.
  const sharp = $('sharp');
  const sharpContext = sharp.getContext('2d', { alpha: false });
  const whole = document.createElement('canvas');
  const wholeContext = whole.getContext('2d', { alpha: false });

  function drawSharp() {
    const scale = window.devicePixelRatio || 1;
    const place = canvas.getBoundingClientRect();
    const around = screenBox.getBoundingClientRect();
    const width = Math.max(1, Math.round(place.width * scale));
    const height = Math.max(1, Math.round(place.height * scale));
    sharp.style.left = `${place.left - around.left - screenBox.clientLeft}px`;
    sharp.style.top = `${place.top - around.top - screenBox.clientTop}px`;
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
    screenBox.classList.add('text');
  }

  function hideSharp() {
    if (sharp.hidden) return;
    sharp.hidden = true;
    screenBox.classList.remove('text');
  }

  // A screen that changes size (a turned phone, full screen) is drawn anew.
  new ResizeObserver(() => {
    if (!sharp.hidden) drawSharp();
  }).observe(screenBox);

  // ---- one run of a program ------------------------------------------------

  const record = {
    run: null,
    // The frames of the show now playing, drawn or not.
    presents: () => (current && current.module && !current.ended ? current.module._web_present_count() : 0),
    sound: () => ({ muted: speaker.muted, paused: speaker.paused, hz: speaker.hz,
      audio: speaker.context ? speaker.context.state : 'none' }),
  };
  window.animPage = record;
  // The records keep the last few thousand entries.
  const kept = 4096;
  const keep = (list, entry) => {
    if (list.length === 2 * kept) list.splice(0, kept);
    list.push(entry);
  };
  // Each program's screenshots are numbered as the window numbers its files.
  const shotCounts = {};

  class Run {
    constructor(program, source) {
      this.program = program;
      this.source = source;
      this.ended = false;
      this.module = null;
      this.inputWaiter = null;
      this.textShown = '';
      this.told = '';
      this.mode = 0;
      // In text mode and asleep until a key: the closing message, or the
      // memory message, waits for one (or for a tap on the screen).
      this.awaitingKey = false;
      this.images = new Map();
      this.outputBytes = [];
      this.info = {
        program,
        source: source.label,
        startedAt: 0,
        firstFrameAt: 0,
        shows: [],  // [time, mode] of each picture that reached the canvas
        frames: 0,  // pictures of mode 13h
        waits: [],  // the length in ms of each wait the program asked for
        tones: [],  // [time, divisor] as the program sets the speaker
        sounds: [],  // [time, hz] as it reached the speaker, after sound off and pause
        output: '',
        diagnosis: '',  // the line on standard error at a fatal stop
        text: '',
        paused: false,
        awaitingKey: false,
        screenshots: [],  // [name, bytes]
        status: null,
      };
      const self = this;
      this.host = {
        show: (rgba, width, height, mode, text) => self.show(rgba, width, height, mode, text),
        sleep: (deadline, untilInput, wake) => self.sleep(deadline, untilInput, wake),
        waitBegins: (ms) => {
          keep(self.info.waits, Math.round(ms * 1000) / 1000);
        },
        tone: (divisor, hz) => {
          if (self.ended) return;
          self.info.tones.push([performance.now(), divisor]);
          speaker.tone(hz);
        },
        output: (bytes) => self.output(bytes),
        end: (status) => self.end(status),
        fullscreen: () => toggleFullscreen(),
        paused: (paused) => self.paused(paused),
        toggleMute: () => toggleMute(),
        screenshot: (png) => self.screenshot(png),
      };
    }

    show(rgba, width, height, mode, text) {
      if (this.ended && this.info.status === null) return;
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      // The picture stays where the module keeps it: one ImageData over it
      // for each size.
      let image = this.images.get(width);
      if (!image || image.data.buffer !== rgba.buffer || image.data.byteOffset !== rgba.byteOffset) {
        image = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height);
        this.images.set(width, image);
      }
      context.putImageData(image, 0, 0);
      this.mode = mode;
      if (mode === 0x13) hideSharp();
      else drawSharp();
      const now = performance.now();
      keep(this.info.shows, [now, mode]);
      if (mode === 0x13) {
        if (this.info.frames === 0) this.info.firstFrameAt = now;
        ++this.info.frames;
      }
      if (text !== this.textShown) {
        this.textShown = text;
        this.info.text = text;
        $('text').textContent = text.replace(/ +$/gm, '').replace(/\n+$/, '');
      }
    }

    // Wakes the program at deadline, or at a key when untilInput.  Timers
    // count whole milliseconds: the wake comes within about half of one of
    // the deadline, either side, and the host takes it as the deadline.
    sleep(deadline, untilInput, wake) {
      if (this.ended) return;
      let timer = 0;
      let done = false;
      const resume = () => {
        if (done || this.ended) return;
        done = true;
        clearTimeout(timer);
        this.inputWaiter = null;
        try {
          wake();
        } catch (e) {
          if (!isExit(e)) throw e;
        }
      };
      if (untilInput) this.inputWaiter = resume;
      // The pause's own waits leave the state as it was.
      if (!this.info.paused) this.keyAwaited(untilInput && this.mode !== 0x13);
      const arm = (fromMessage) => {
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
      // Even a wait that is over gives the browser its thread once.
      if (deadline - performance.now() < clampedBelow) hop(() => arm(true));
      else arm(false);
    }

    // A key the host has queued, or the pause ended: a program waiting for
    // one goes on.
    inputArrived() {
      const waiter = this.inputWaiter;
      if (waiter) hop(waiter);
    }

    output(bytes) {
      for (const b of bytes) this.outputBytes.push(b);
      // Standard output as a DOS console prints it: CR LF ends a line.
      this.info.output = String.fromCharCode(...this.outputBytes).replace(/\r\n/g, '\n');
      $('output').textContent = this.info.output;
      $('report').hidden = false;
    }

    // Standard error: the window's line at a fatal stop, kept as it is for
    // scripts and shown in the page's words.
    diagnosis(line) {
      if (this.ended && this.info.status === null) return;
      this.info.diagnosis += `${this.info.diagnosis ? '\n' : ''}${line}`;
      this.told = `${this.told ? `${this.told}\n` : ''}${inPageWords(line, this.program, this.source)}`;
      $('diagnosis').textContent = this.told;
      $('report').hidden = false;
    }

    paused(paused) {
      this.info.paused = paused;
      speaker.paused = paused;
      speaker.apply();
      document.title = paused ? `${this.program} (paused)` : this.program;
      $('pause').setAttribute('aria-pressed', String(paused));
      $('pause').textContent = paused ? 'Go on' : 'Pause';
      this.tellState();
    }

    keyAwaited(awaited) {
      if (awaited === this.awaitingKey) return;
      this.awaitingKey = awaited;
      this.info.awaitingKey = awaited;
      this.tellState();
    }

    // The status line: what the show is doing now.
    tellState() {
      if (this.ended) return;
      if (this.info.paused) setStatus(`${this.program} is paused: Pause or Alt+P goes on.`);
      else if (this.awaitingKey) setStatus(`${this.program} waits for a key: press one, or tap the screen.`);
      else setStatus(`${this.program} is playing ${this.source.label}.`);
    }

    screenshot(png) {
      const count = (shotCounts[this.program] || 0) + 1;
      shotCounts[this.program] = count;
      const name = `${this.program}_${String(count).padStart(4, '0')}.png`;
      this.info.screenshots.push([name, png.length]);
      const url = URL.createObjectURL(new Blob([png], { type: 'image/png' }));
      const link = document.createElement('a');
      link.href = url;
      link.download = name;
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
    }

    end(status) {
      this.ended = true;
      this.info.status = status;
      this.inputWaiter = null;
      speaker.paused = false;
      speaker.tone(0);
      document.title = `${this.program}: exit ${status}`;
      const why = this.info.diagnosis ? `: ${factsOf(this.info.diagnosis).replace(/^[^:]*: /, '')}` : '';
      setStatus(`${this.program} ended with exit status ${status}${why}.`);
      controlsFor(null);
      markPlaying(null);
    }

    // Another run takes the screen: this one is left asleep for good.
    abandon() {
      if (this.ended) return;
      this.ended = true;
      this.inputWaiter = null;
      speaker.paused = false;
      speaker.tone(0);
    }
  }

  // ---- what a program reads ------------------------------------------------

  // What the window's line at a fatal stop says of the pictures, without
  // the picture tool's command that follows on it.
  const factsOf = (line) => line.replace(/; 'pictool .*$/s, '').replace(/;.*$/s, '');

  // The line in the page's words: the same facts, and what to do here.
  function inPageWords(line, program, source) {
    const facts = factsOf(line);
    const found = /^(anim[1-4]): cannot load ([^:]+): (.*)$/s.exec(facts);
    if (!found) return `${facts}.`;
    const [, , file, problem] = found;
    const wanted = knownFiles && knownFiles[program].find((f) => f.name.toLowerCase() === file.toLowerCase());
    const picture = wanted ? `${file}, the picture of ${wanted.size} bytes that ${program} reads,` : file;
    const mine = source === yoursSource;
    const place = mine ? 'your pictures' : offline ? 'this page\'s samples' : `the folder ${source.folder} on this server`;
    const again = mine ? ', and drop or choose them all again' : ', and play again';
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

  // The sample sets inside the single page, each a list of [name, size]
  // and the pictures one after the other.
  function packedSource(program) {
    return {
      label: 'sample pictures',
      folder: `samples/${program}`,
      async files() {
        const set = offline.sets[program];
        let bytes;
        try {
          bytes = await unpack(set.data);
        } catch (e) {
          throw told(`${program}: the sample pictures in this file are damaged (${e.message}).`);
        }
        const files = new Map();
        let at = 0;
        for (const [name, size] of set.files) {
          files.set(name, bytes.subarray(at, at + size));
          at += size;
        }
        return files;
      },
    };
  }

  const sampleSource = (program) => (offline ? packedSource(program)
    : folderSource(new URL(`samples/${program}/`, location.href), 'sample pictures', `samples/${program}`));

  // The user's own files, by name as they came, and the folder they came
  // in where there was one.
  const yours = new Map();
  let yoursFolder = '.';
  const yoursSource = {
    label: 'your pictures',
    get folder() {
      return yoursFolder;
    },
    async files(program) {
      const wanted = new Map((await catalogue)[program].map((f) => [f.name.toLowerCase(), f.size]));
      const files = new Map();
      for (const [name, file] of yours) {
        const size = wanted.get(name.toLowerCase());
        if (size === undefined) continue;
        // Only the bytes the program reads: a picture may be huge, or a
        // file that cannot be read past them.
        try {
          files.set(name, new Uint8Array(await file.slice(0, size).arrayBuffer()));
        } catch (e) {
          throw told(`${program}: cannot read ${name} from your disk (${e.name}: ${e.message}).`);
        }
      }
      return files;
    },
  };

  // ---- playing -------------------------------------------------------------

  let current = null;
  // The latest choice of a program and its pictures; a run whose choice was
  // replaced while its files came is dropped.
  let choice = null;
  let lastChoice = null;

  function setStatus(text) {
    $('status').textContent = text;
  }

  function markPlaying(program) {
    for (const card of document.querySelectorAll('.card')) card.classList.toggle('playing', card.dataset.program === program);
  }

  // The keys and buttons that act on a run: only while one plays.
  function controlsFor(run) {
    for (const button of document.querySelectorAll('[data-key], #pause, #shot')) button.disabled = run === null;
    $('pause').setAttribute('aria-pressed', 'false');
    $('pause').textContent = 'Pause';
    $('again').disabled = run !== null || lastChoice === null;
  }

  // The screen of a run about to start: black, with nothing over it.
  function clearScreen() {
    hideSharp();
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    screenBox.classList.add('used');
    $('text').textContent = '';
    $('report').hidden = true;
    $('output').textContent = '';
    $('diagnosis').textContent = '';
    $('told').hidden = true;
  }

  // A choice that came to nothing: the reason on the screen and below it.
  function tell(text) {
    $('told').textContent = text;
    $('told').hidden = false;
    setStatus(text);
  }

  // The screen, its keys and the status in view, or the screen at least
  // where they do not all fit.
  function bringIntoView() {
    const player = document.querySelector('.player');
    const whole = player.getBoundingClientRect();
    const target = whole.height <= window.innerHeight ? player : screenBox;
    const box = target.getBoundingClientRect();
    if (box.top < 0 || box.bottom > window.innerHeight) target.scrollIntoView({ block: 'nearest' });
  }

  async function play(program, source) {
    if (choice) choice.controller.abort();
    const mine = { program, source, controller: new AbortController() };
    choice = mine;
    lastChoice = { program, source };
    if (current) current.abandon();
    current = null;
    clearScreen();
    controlsFor(null);
    $('again').disabled = true;
    markPlaying(null);
    document.title = program;
    setStatus(`${program}: loading ${source.label} …`);
    bringIntoView();
    let run;
    let files;
    try {
      files = await source.files(program, mine.controller.signal);
      if (choice !== mine) return;
      run = new Run(program, source);
      run.module = await instantiate(run.host, (line) => run.diagnosis(line));
    } catch (e) {
      if (choice !== mine || replaced(e)) return;
      if (!(e instanceof Told)) console.error(e);
      tell(e instanceof Told ? e.message : `${program} could not start: ${e.message}`);
      document.title = `${program}: not started`;
      $('again').disabled = false;
      return;
    }
    if (choice !== mine) return;
    current = run;
    record.run = run.info;

    // The set goes into the module's folder, where the PC finds it.
    for (const [name, bytes] of files) {
      const nameAt = cString(run.module, name);
      const at = run.module._web_file_room(nameAt, bytes.length);
      run.module._free(nameAt);
      if (at === 0) {
        tell(`${program} cannot take ${name}: too many files, or too large.`);
        return;
      }
      run.module.HEAPU8.set(bytes, at);
    }

    run.tellState();
    markPlaying(program);
    controlsFor(run);
    screenBox.focus({ preventScroll: true });
    run.info.startedAt = performance.now();
    try {
      run.module.callMain([program, source.folder]);
    } catch (e) {
      if (!isExit(e)) throw e;
    }
  }

  function chosenSource(program) {
    const yoursChosen = document.querySelector('input[name="pictures"]:checked').value === 'yours';
    return yoursChosen ? yoursSource : sampleSource(program);
  }

  $('preview').src = document.querySelector('.card img').src;
  for (const card of document.querySelectorAll('.card')) {
    card.addEventListener('click', () => play(card.dataset.program, chosenSource(card.dataset.program)));
    // The empty screen shows the program that the pointer or the focus is on.
    const preview = () => {
      $('preview').src = card.querySelector('img').src;
    };
    card.addEventListener('pointerenter', preview);
    card.addEventListener('focus', preview);
  }
  $('again').addEventListener('click', () => {
    if (lastChoice) play(lastChoice.program, lastChoice.source);
  });

  // ---- keys ----------------------------------------------------------------

  // A key for the PC, as a keydown event gives it: what the host did with
  // it (0 not taken, 1 taken, 2 one of the window's own keys).
  function sendKey(code, key, shift, ctrl, alt, capsLock = false, numLock = false) {
    const run = current;
    if (!run || run.ended || !run.module) return 0;
    const module = run.module;
    // Two names of up to 31 bytes each, as web_host.cpp keeps them.
    const names = module._web_key_names();
    module.stringToUTF8(code || '', names, 32);
    module.stringToUTF8(key || '', names + 32, 32);
    const taken = module._web_key_down(shift, ctrl, alt, capsLock, numLock);
    if (taken) run.inputArrived();
    return taken;
  }

  // Keys typed into a control are the control's; but for the page's own
  // buttons only the keys that press them.
  const keptByControl = (event) => {
    const target = event.target;
    if (!(target instanceof HTMLElement) || target.closest('input, select, textarea, button, a') === null) return false;
    return target.closest('.controls') === null || ['Enter', 'NumpadEnter', 'Space', 'Tab'].includes(event.code);
  };

  document.addEventListener('keydown', (event) => {
    speaker.unlock();
    if (event.metaKey || keptByControl(event)) return;
    // Tab stays the browser's, so that the focus can leave the screen.
    if (event.code === 'Tab') return;
    const taken = sendKey(event.code, event.key, event.shiftKey, event.ctrlKey, event.altKey,
      event.getModifierState('CapsLock'), event.getModifierState('NumLock'));
    // The function keys the PC takes stay the browser's too (reload, full
    // screen, tools); the window's own keys never are.
    if (taken === 2 || (taken === 1 && !/^F([1-9]|1[0-2])$/.test(event.code))) event.preventDefault();
  });
  // Browsers let audio start at a gesture's end: a touch's, a click's.
  for (const type of ['pointerup', 'touchend', 'click']) document.addEventListener(type, () => speaker.unlock(), { capture: true });
  screenBox.addEventListener('pointerdown', () => screenBox.focus({ preventScroll: true }));
  // Where the program waits for a key, a tap or a click on the screen is
  // one: Enter, which a phone has no other way to type.
  screenBox.addEventListener('click', () => {
    if (current && !current.ended && current.awaitingKey) sendKey('Enter', 'Enter', false, false, false);
  });

  // A click on a control leaves the focus where it was, on the screen, so
  // that the keyboard's keys go on reaching the program.
  for (const button of document.querySelectorAll('.controls button')) {
    button.addEventListener('mousedown', (event) => event.preventDefault());
  }
  // The on-screen keys: each is a key of the keyboard, as it types.
  for (const button of document.querySelectorAll('[data-key]')) {
    const [code, key, ctrl] = button.dataset.key.split(' ');
    button.addEventListener('click', () => sendKey(code, key, false, ctrl === 'ctrl', false));
  }
  $('pause').addEventListener('click', () => {
    const run = current;
    if (!run || run.ended) return;
    run.module._web_toggle_pause();
    run.inputArrived();
  });
  $('mute').addEventListener('click', toggleMute);
  $('shot').addEventListener('click', () => {
    if (current && !current.ended) current.module._web_capture();
  });

  // ---- full screen ---------------------------------------------------------

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (screenBox.requestFullscreen) screenBox.requestFullscreen().catch(() => {});
  }
  $('full').addEventListener('click', () => {
    toggleFullscreen();
    screenBox.focus({ preventScroll: true });
  });

  // ---- the user's own pictures ---------------------------------------------

  async function showYours() {
    const count = yours.size;
    $('yours-choice').disabled = count === 0;
    $('yours-label').textContent = count === 0 ? 'yours (none yet)' : `yours (${count} file${count === 1 ? '' : 's'})`;
    $('yours-files').textContent = [...yours.keys()].sort().join('  ');
    const lists = await catalogue;
    let best = null;
    let bestShare = 0;
    for (const card of document.querySelectorAll('.card')) {
      const names = lists[card.dataset.program].map((f) => f.name.toLowerCase());
      const have = new Set([...yours.keys()].map((n) => n.toLowerCase()));
      const found = names.filter((n) => have.has(n)).length;
      card.querySelector('.match').textContent = count === 0 ? '' : `yours: ${found} of ${names.length} files`;
      if (found / names.length > bestShare) {
        bestShare = found / names.length;
        best = card.dataset.program;
      }
    }
    return best;
  }

  const isPicture = (file) => /\.img$/i.test(file.name);
  const isImage = (file) => /\.(gif|png)$/i.test(file.name) || /^image\/(gif|png)$/.test(file.type);

  // What the page wants, said wherever it turns something away.
  const wanted = 'the .img pictures of a set, an animated GIF, or a folder of PNG frames';

  // What the page says of files that are no pictures of the programs: GIFs
  // and PNGs become a set when they come alone.
  function refusal(others) {
    const names = (files) => files.map((f) => f.name).sort().join(', ');
    const images = others.filter(isImage);
    const rest = others.filter((f) => !isImage(f));
    const parts = [];
    if (images.length > 0) {
      const one = images.length === 1;
      parts.push(`${names(images)}: ${one ? 'an image' : 'images'}, not the programs' .img pictures, and left out. ` +
        `To make a set of ${one ? 'it' : 'them'}, drop ${one ? 'it' : 'them'} without the pictures: ` +
        `${one ? 'an animated GIF' : 'PNG frames'} alone.`);
    }
    if (rest.length > 0) {
      parts.push(`${names(rest)}: not ${rest.length === 1 ? 'a picture' : 'pictures'} of the programs, and left out. ` +
        `The page takes ${wanted}.`);
    }
    return parts.join(' ');
  }

  const playing = () => current !== null && !current.ended;

  // Files turned away: said below the programs, and on the screen and the
  // status line only when no show goes on there.
  function turnAway(text) {
    $('refused').textContent = text;
    $('refused').hidden = text === '';
    if (text !== '' && !playing()) tell(text);
  }

  // ---- your own animation: the import, loaded when first needed ------------

  // The import's code (import.js, the browser's decoders fed to the
  // import's core) and its module (import-module.js, import.wasm) are only
  // fetched when a visitor first gives the page images: few do, and the
  // first load of the page is lighter without them.  The single page holds
  // them inside it.
  let importer = null;

  function loadScript(name) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = new URL(name, scriptBase).href;
      script.onload = resolve;
      script.onerror = () => reject(fetchFailure(`its import, ${name}`));
      document.head.append(script);
    });
  }

  async function loadImporter() {
    if (!offline) {
      if (typeof createImportModule !== 'function') await loadScript('import-module.js');
      if (typeof window.animImport !== 'function') await loadScript('import.js');
    }
    let module;
    if (offline) {
      try {
        module = await WebAssembly.compile(await unpack(offline.importWasm));
      } catch (e) {
        throw told(`The import in this file is damaged (${e.message}).`);
      }
    } else {
      const bytes = await fetchBytes(new URL('import.wasm', scriptBase), 'its import, import.wasm');
      if (bytes === null) throw told('The page cannot fetch its import: the server has no import.wasm.');
      try {
        module = await WebAssembly.compile(bytes);
      } catch (e) {
        throw told(`The import import.wasm that the server gave is damaged (${e.message}).`);
      }
    }
    // A fresh instance of the import's module for each import.
    const instantiateImport = () => new Promise((resolve, reject) => {
      createImportModule({
        print: () => {},
        printErr: () => {},
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(module, imports).then((instance) => receive(instance), reject);
          return {};
        },
      }).then(resolve, reject);
    });
    return window.animImport({ told, programs, catalogue, instantiate: instantiateImport,
      lastProgram: () => (lastChoice ? lastChoice.program : 'anim1') });
  }

  async function importSet(images, folder) {
    if (!importer) {
      importer = loadImporter();
      // A failed load is tried afresh with the next images.
      importer.catch(() => {
        importer = null;
      });
    }
    return (await importer)(images, folder);
  }

  // New pictures replace the ones given before; the program whose names
  // they fit best plays them at once.  Files that are no pictures are named.
  async function takeFiles(files, folder, fromFolder) {
    if (files.length === 0) {
      const what = folder ? `The folder ${folder} is empty` : fromFolder ? 'The folder chosen is empty' : 'Nothing came of it';
      turnAway(`${what}: there is nothing in it to play. The page takes ${wanted}.`);
      return;
    }
    const pictures = files.filter(isPicture);
    const others = files.filter((f) => !isPicture(f));
    const program = lastChoice ? lastChoice.program : 'anim1';
    const images = others.filter(isImage);
    if (pictures.length === 0 && images.length > 0) {
      $('refused').textContent = others.length > images.length ? refusal(others.filter((f) => !isImage(f))) : '';
      $('refused').hidden = others.length === images.length;
      if (!playing()) setStatus('Making a set of your images …');
      let made;
      try {
        made = await importSet(images, folder);
      } catch (e) {
        turnAway(`No set can be made of ${images.length === 1 ? images[0].name : 'your images'}: ` +
          `${e instanceof Told ? e.message : String(e)}.`);
        return;
      }
      record.imported = made;
      $('imported').textContent = made.report;
      $('imported').hidden = false;
      yours.clear();
      for (const [name, bytes] of made.files) yours.set(name, new File([bytes], name));
      yoursFolder = 'yours';
      await showYours();
      $('yours-choice').checked = true;
      play(made.program, yoursSource);
      return;
    }
    if (pictures.length === 0) {
      turnAway(refusal(others));
      return;
    }
    $('refused').textContent = others.length > 0 ? refusal(others) : '';
    $('refused').hidden = others.length === 0;
    yours.clear();
    for (const file of pictures) if (!yours.has(file.name)) yours.set(file.name, file);
    yoursFolder = folder || '.';
    let best;
    try {
      best = await showYours();
    } catch (e) {
      tell(e instanceof Told ? e.message : String(e));
      return;
    }
    $('yours-choice').checked = true;
    play(best || program, yoursSource);
  }

  // Every file in a dropped folder, and in the folders in it.
  async function filesOfEntry(entry, into) {
    if (entry.isFile) {
      into.push(await new Promise((resolve, reject) => entry.file(resolve, reject)));
    } else if (entry.isDirectory) {
      const reader = entry.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (batch.length === 0) break;
        for (const child of batch) await filesOfEntry(child, into);
      }
    }
  }

  // The files of a drop, and the folder's name when one folder was dropped.
  async function droppedFiles(transfer) {
    const files = [];
    const entries = [];
    for (const item of transfer.items || []) {
      if (item.kind !== 'file') continue;
      const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
      if (entry) entries.push(entry);
      else if (item.getAsFile()) files.push(item.getAsFile());
    }
    for (const entry of entries) await filesOfEntry(entry, files);
    if (files.length === 0) for (const file of transfer.files || []) files.push(file);
    const folder = entries.length === 1 && entries[0].isDirectory ? entries[0].name : null;
    return { files, folder };
  }

  let dragDepth = 0;
  document.addEventListener('dragenter', (event) => {
    event.preventDefault();
    ++dragDepth;
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => {
    if (--dragDepth <= 0) {
      dragDepth = 0;
      document.body.classList.remove('dragging');
    }
  });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    dragDepth = 0;
    document.body.classList.remove('dragging');
    let dropped;
    try {
      dropped = await droppedFiles(event.dataTransfer);
    } catch (e) {
      turnAway(`The dropped files cannot be read (${e.name}: ${e.message}): drop them again, or choose them.`);
      return;
    }
    takeFiles(dropped.files, dropped.folder, dropped.folder !== null);
  });
  for (const id of ['pick-files', 'pick-folder']) {
    $(id).addEventListener('change', (event) => {
      const files = [...event.target.files];
      const path = files.length > 0 ? files[0].webkitRelativePath || '' : '';
      takeFiles(files, path.includes('/') ? path.slice(0, path.indexOf('/')) : null, id === 'pick-folder');
      event.target.value = '';
    });
  }

  // ---- ?program=animN&set=URL -----------------------------------------------

  // The folder that ?set= names, on this server; null when the page said
  // why not.
  function setFolder(given) {
    if (offline || fromFile) {
      tell(`A set from a folder plays only on the served page: ${given} cannot be fetched here. ` +
        'Drop its files on the page instead.');
      return null;
    }
    let folder;
    try {
      folder = new URL(given.endsWith('/') ? given : `${given}/`, location.href);
    } catch (e) {
      tell(`Not the address of a folder: ${given}`);
      return null;
    }
    if (folder.origin !== location.origin || folder.protocol !== location.protocol) {
      tell(`The set must be on this server: ${given}`);
      return null;
    }
    return folder;
  }

  controlsFor(null);
  const query = new URLSearchParams(location.search);
  const asked = query.get('program');
  if (asked !== null) {
    if (!programs.includes(asked)) {
      tell(`There is no program "${asked}": anim1, anim2, anim3 or anim4.`);
    } else if (query.has('set')) {
      const given = query.get('set');
      const folder = setFolder(given);
      if (folder) play(asked, folderSource(folder, `the set in ${given}`, given));
    } else {
      play(asked, sampleSource(asked));
    }
  } else if (fromFile && !offline) {
    setStatus(fetchFailure('its program').message);
  }
})();
