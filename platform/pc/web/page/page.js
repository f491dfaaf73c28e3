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
        'for such a page. Open anim-offline.html, the page that holds everything, or serve this folder ' +
        '(./play --web).');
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
    const bytes = await fetchBytes('anim.wasm', 'its program, anim.wasm');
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

  // Whether the sound is off now.
  function toggleMute() {
    speaker.muted = !speaker.muted;
    speaker.apply();
    $('mute').setAttribute('aria-pressed', String(speaker.muted));
    $('mute').textContent = speaker.muted ? 'Sound on' : 'Sound off';
    return speaker.muted;
  }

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

    // Standard error: the window's line at a fatal stop.
    diagnosis(line) {
      if (this.ended && this.info.status === null) return;
      this.info.diagnosis += `${this.info.diagnosis ? '\n' : ''}${line}`;
      $('diagnosis').textContent = this.info.diagnosis;
      $('report').hidden = false;
    }

    paused(paused) {
      this.info.paused = paused;
      speaker.paused = paused;
      speaker.apply();
      document.title = paused ? `${this.program} (paused)` : this.program;
      $('pause').setAttribute('aria-pressed', String(paused));
      $('pause').textContent = paused ? 'Go on' : 'Pause';
      setStatus(paused ? `${this.program} is paused.` : `${this.program} is playing ${this.source.label}.`);
    }

    // Saves the screenshot; its number, which its name ends in.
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
      return count;
    }

    end(status) {
      this.ended = true;
      this.info.status = status;
      this.inputWaiter = null;
      speaker.paused = false;
      speaker.tone(0);
      document.title = `${this.program}: exit ${status}`;
      const why = this.info.diagnosis ? `: ${this.info.diagnosis.replace(/^[^:]*: /, '').replace(/;.*/s, '')}` : '';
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

  // The names and sizes of the files each program reads, in load order, as
  // the module itself gives them.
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

    const fs = run.module.FS;
    fs.mkdir('/set');
    for (const [name, bytes] of files) fs.writeFile(`/set/${name}`, bytes);
    fs.chdir('/set');

    setStatus(`${program} is playing ${source.label}.`);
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

  // A key for the PC, as a keydown event gives it, repeat when the key is
  // held: what the host did with it (0 not taken, 1 taken, 2 one of the
  // window's own keys).
  function sendKey(code, key, shift, ctrl, alt, capsLock = false, numLock = false, repeat = false) {
    const run = current;
    if (!run || run.ended || !run.module) return 0;
    const module = run.module;
    // Two names of up to 31 bytes each, as web_host.cpp keeps them.
    const names = module._web_key_names();
    module.stringToUTF8(code || '', names, 32);
    module.stringToUTF8(key || '', names + 32, 32);
    const taken = module._web_key_down(shift, ctrl, alt, capsLock, numLock, repeat);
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
      event.getModifierState('CapsLock'), event.getModifierState('NumLock'), event.repeat);
    // The function keys the PC takes stay the browser's too (reload, full
    // screen, tools); the window's own keys never are.
    if (taken === 2 || (taken === 1 && !/^F([1-9]|1[0-2])$/.test(event.code))) event.preventDefault();
  });
  // Browsers let audio start at a gesture's end: a touch's, a click's.
  for (const type of ['pointerup', 'touchend', 'click']) document.addEventListener(type, () => speaker.unlock(), { capture: true });
  screenBox.addEventListener('pointerdown', () => screenBox.focus({ preventScroll: true }));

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

  // What the page says of files that are no pictures of the programs: GIFs
  // and PNGs become a set with the picture tool first.
  function refusal(others, program) {
    const names = (files) => files.map((f) => f.name).sort().join(', ');
    const images = others.filter(isImage);
    const rest = others.filter((f) => !isImage(f));
    const parts = [];
    if (images.length > 0) {
      const source = images.length === 1 && /\.gif$/i.test(images[0].name) ? images[0].name : 'FRAMES/';
      parts.push(`${names(images)}: ${images.length === 1 ? 'an image' : 'images'}, not the programs' .img pictures. ` +
        `Make a set of ${images.length === 1 ? 'it' : 'them'} first with the picture tool: ` +
        `pictool import ${program} ${source} my-set/ (an animated GIF, or a folder of PNG frames), ` +
        'then drop the folder my-set here.');
    }
    if (rest.length > 0) {
      parts.push(`${names(rest)}: not ${rest.length === 1 ? 'a picture' : 'pictures'} of the programs, ` +
        'which read raw .img files.');
    }
    return parts.join(' ');
  }

  // ---- your own animation: pictool import in the page -----------------------

  const screenWidth = 320;
  const screenHeight = 200;

  // RGBA of a picture the browser decoded, as the import's 320 x 200 red,
  // green, blue; where nothing is drawn (a GIF's transparency), fill.
  function screenOf(source, fill) {
    const canvas2 = document.createElement('canvas');
    canvas2.width = screenWidth;
    canvas2.height = screenHeight;
    const context2 = canvas2.getContext('2d', { willReadFrequently: true });
    context2.drawImage(source, 0, 0);
    const rgba = context2.getImageData(0, 0, screenWidth, screenHeight).data;
    const rgb = new Uint8Array(screenWidth * screenHeight * 3);
    for (let p = 0, q = 0; p < rgba.length; p += 4, q += 3) {
      const drawn = rgba[p + 3] !== 0 || !fill;
      rgb[q] = drawn ? rgba[p] : fill[0];
      rgb[q + 1] = drawn ? rgba[p + 1] : fill[1];
      rgb[q + 2] = drawn ? rgba[p + 2] : fill[2];
    }
    return rgb;
  }

  const sizeWords = (name, width, height) =>
    `${name} is ${width}x${height}, the picture must be ${screenWidth}x${screenHeight}`;

  // An animated GIF's screens, composed by the browser's own decoder as a
  // viewer shows them; where no frame has drawn, the GIF's background
  // colour, as pictool has it.
  async function gifScreens(file) {
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      throw told(`cannot read ${file.name} from your disk (${e.name}: ${e.message}).`);
    }
    if (bytes.length < 13 || String.fromCharCode(...bytes.subarray(0, 3)) !== 'GIF') throw told(`${file.name} is not a GIF file`);
    const width = bytes[6] | bytes[7] << 8;
    const height = bytes[8] | bytes[9] << 8;
    if (width !== screenWidth || height !== screenHeight) throw told(sizeWords(file.name, width, height));
    let background = [0, 0, 0];
    if (bytes[10] & 0x80 && bytes[11] < 2 << (bytes[10] & 7)) {
      const at = 13 + 3 * bytes[11];
      background = [bytes[at], bytes[at + 1], bytes[at + 2]];
    }
    if (typeof ImageDecoder === 'undefined') {
      throw told(`this browser has no decoder of animated GIFs for the page; pictool import makes the set of ${file.name}`);
    }
    const screens = [];
    let decoder;
    try {
      decoder = new ImageDecoder({ data: bytes, type: 'image/gif' });
      await decoder.tracks.ready;
      await decoder.completed;
      const count = decoder.tracks.selectedTrack.frameCount;
      for (let frame = 0; frame < count; ++frame) {
        const { image } = await decoder.decode({ frameIndex: frame });
        screens.push(screenOf(image, background));
        image.close();
      }
    } catch (e) {
      throw told(`${file.name} cannot be decoded (${e.name}: ${e.message})`);
    } finally {
      if (decoder) decoder.close();
    }
    return screens;
  }

  async function pngScreen(file) {
    let bitmap;
    try {
      bitmap = await createImageBitmap(file, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    } catch (e) {
      throw told(`${file.name} cannot be decoded as a PNG (${e.name}: ${e.message})`);
    }
    if (bitmap.width !== screenWidth || bitmap.height !== screenHeight) {
      throw told(sizeWords(file.name, bitmap.width, bitmap.height));
    }
    const rgb = screenOf(bitmap, null);
    bitmap.close();
    return rgb;
  }

  // Makes program's set of an animated GIF or of PNG frames (a folder's,
  // numbered; backdrop.png the backdrop) with the import's own code in the
  // module, as pictool import does: the files, and the report as pictool
  // prints it.
  async function importSet(images, folder) {
    const module = await instantiate({}, () => {});
    const cString = (text) => {
      const size = text.length * 3 + 1;
      const at = module._malloc(size);
      module.stringToUTF8(text, at, size);
      return at;
    };
    const frameCounts = new Map(programs.map((program, i) => [program, module._web_import_begin(i + 1, 4)]));
    const gif = images.length === 1 && /\.gif$/i.test(images[0].name);
    let frames;
    let backdrop = null;
    let sourceName;
    if (gif) {
      sourceName = images[0].name;
    } else {
      sourceName = `${folder || '.'}/`;
      const backdrops = images.filter((f) => f.name.toLowerCase() === 'backdrop.png');
      if (backdrops.length > 1) throw told(`${sourceName} has ${backdrops.map((f) => f.name).join(' and ')}: which is the backdrop?`);
      backdrop = backdrops[0] || null;
      frames = images.filter((f) => f !== backdrop && /\.png$/i.test(f.name)).sort((x, y) => {
        const xs = cString(x.name);
        const ys = cString(y.name);
        const order = module._web_frame_name_before(xs, ys) ? -1 : module._web_frame_name_before(ys, xs) ? 1 : 0;
        module._free(xs);
        module._free(ys);
        return order;
      });
    }
    const screens = gif ? await gifScreens(images[0]) : null;
    const count = gif ? screens.length : frames.length;
    // The program: the last one chosen if the frames fit it, else the
    // first they fit.
    const last = lastChoice ? lastChoice.program : 'anim1';
    const program = frameCounts.get(last) === count ? last : programs.find((p) => frameCounts.get(p) === count) || last;
    if (frameCounts.get(program) !== count) {
      let message = `${sourceName} has ${count} frame${count === 1 ? '' : 's'}`;
      if (!gif && count > 1) message += ` (${frames[0].name} to ${frames[frames.length - 1].name})`;
      throw told(`${message}, ${program} has ${frameCounts.get(program)}`);
    }
    const n = programs.indexOf(program) + 1;
    module._web_import_begin(n, 4);
    const at = module._malloc(screenWidth * screenHeight * 3);
    const take = (rgb, isBackdrop) => {
      module.HEAPU8.set(rgb, at);
      module._web_import_screen(at, isBackdrop ? 1 : 0);
    };
    if (backdrop) take(await pngScreen(backdrop), true);
    if (gif) for (const rgb of screens) take(rgb, false);
    else for (const file of frames) take(await pngScreen(file), false);
    module.FS.mkdir('/yours');
    const report = module.UTF8ToString(module._web_import_end(cString(program), cString('yours')));
    const files = new Map();
    for (const { name } of (await catalogue)[program]) {
      try {
        files.set(name, module.FS.readFile(`/yours/${name}`));
      } catch (e) {
        throw told(report);
      }
    }
    return { program, report, files, source: sourceName };
  }

  // New pictures replace the ones given before; the program whose names
  // they fit best plays them at once.  Files that are no pictures are named.
  async function takeFiles(files, folder) {
    if (files.length === 0) return;
    const pictures = files.filter(isPicture);
    const others = files.filter((f) => !isPicture(f));
    const program = lastChoice ? lastChoice.program : 'anim1';
    $('refused').textContent = others.length > 0 ? refusal(others, program) : '';
    $('refused').hidden = others.length === 0;
    const images = others.filter(isImage);
    if (pictures.length === 0 && images.length > 0) {
      $('refused').textContent = others.length > images.length ? refusal(others.filter((f) => !isImage(f)), program) : '';
      $('refused').hidden = others.length === images.length;
      setStatus('Making a set of your images, as pictool import does …');
      let made;
      try {
        made = await importSet(images, folder);
      } catch (e) {
        tell(`pictool import: ${e instanceof Told ? e.message : String(e)}`);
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
      setStatus(`Nothing to play: ${files.length === 1 ? 'the file is' : 'the files are'} not .img pictures (see below the programs).`);
      return;
    }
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
      tell(`The dropped files cannot be read (${e.name}: ${e.message}).`);
      return;
    }
    takeFiles(dropped.files, dropped.folder);
  });
  for (const id of ['pick-files', 'pick-folder']) {
    $(id).addEventListener('change', (event) => {
      const files = [...event.target.files];
      const path = files.length > 0 ? files[0].webkitRelativePath || '' : '';
      takeFiles(files, path.includes('/') ? path.slice(0, path.indexOf('/')) : null);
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
