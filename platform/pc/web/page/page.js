// page.js -- the page around the players: the menu, the pictures a program
// reads, and the host object that the browser host (web_host.cpp, through
// web_host.js) hands its screen, waits, speaker, output and end to.
//
// Each run is a fresh instance of the one compiled module, so that a
// program always starts on a freshly powered PC.  What a run did is kept in
// window.animPage.run for scripts: the shows of the screen, the waits
// asked for, the tones, the output and the exit status.
'use strict';
(function () {
  const programs = ['anim1', 'anim2', 'anim3', 'anim4'];
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  // A desynchronized canvas goes to the screen on its own, past the page's
  // compositing: half the work for each frame.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const screenBox = $('screen');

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

  // The compiled module, fetched and compiled once for every run.
  const compiled = (async () => {
    const response = fetch('anim.wasm', { credentials: 'same-origin' });
    if (WebAssembly.compileStreaming) {
      try {
        return await WebAssembly.compileStreaming(response);
      } catch (e) {
        // A server that gives the wrong type: compile the bytes.
      }
    }
    const again = await fetch('anim.wasm', { credentials: 'same-origin' });
    return WebAssembly.compile(await again.arrayBuffer());
  })();

  function instantiate(host) {
    return createAnimModule({
      host,
      instantiateWasm(imports, receive) {
        compiled.then((module) => WebAssembly.instantiate(module, imports)).then((instance) => receive(instance));
        return {};
      },
    });
  }

  const isExit = (e) => e === 'unwind' || (e && e.name === 'ExitStatus');

  // ---- the speaker ---------------------------------------------------------

  // A square wave through WebAudio.  Browsers start audio only after a
  // gesture of the user: until the first click or key the speaker is
  // silent, and it stays so where audio is refused.
  const speaker = {
    context: null,
    refused: false,
    oscillator: null,
    gain: null,
    hz: 0,
    rest: 0,
    volume: 0.12,
    unlock() {
      if (this.context || this.refused) return;
      try {
        this.context = new AudioContext();
      } catch (e) {
        this.refused = true;
        return;
      }
      if (this.hz !== 0) this.tone(this.hz);
      else this.context.suspend().catch(() => {});
    },
    tone(hz) {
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

  // ---- one run of a program ------------------------------------------------

  const record = {
    run: null,
    // The frames of the show now playing, drawn or not.
    presents: () => (current && current.module && !current.ended ? current.module._web_present_count() : 0),
  };
  window.animPage = record;
  // The records keep the last few thousand entries.
  const kept = 4096;
  const keep = (list, entry) => {
    if (list.length === 2 * kept) list.splice(0, kept);
    list.push(entry);
  };

  class Run {
    constructor(program, source, files) {
      this.program = program;
      this.source = source;
      this.files = files;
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
        tones: [],  // [time, divisor]
        output: '',
        text: '',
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

    // A key the host has queued: a program waiting for one goes on.
    inputArrived() {
      const waiter = this.inputWaiter;
      if (waiter) hop(waiter);
    }

    output(bytes) {
      for (const b of bytes) this.outputBytes.push(b);
      // Standard output as a DOS console prints it: CR LF ends a line.
      this.info.output = String.fromCharCode(...this.outputBytes).replace(/\r\n/g, '\n');
      const out = $('output');
      out.textContent = this.info.output;
      out.hidden = false;
    }

    end(status) {
      this.ended = true;
      this.info.status = status;
      this.inputWaiter = null;
      speaker.tone(0);
      document.title = `${this.program}: exit ${status}`;
      setStatus(`${this.program} ended with exit status ${status}.`);
      $('again').disabled = false;
      markPlaying(null);
    }

    // Another run takes the screen: this one is left asleep for good.
    abandon() {
      if (this.ended) return;
      this.ended = true;
      this.inputWaiter = null;
      speaker.tone(0);
    }
  }

  // ---- what a program reads ------------------------------------------------

  // The names and sizes of the files each program reads, in load order, as
  // the module itself gives them.
  const catalogue = (async () => {
    const module = await instantiate({});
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

  // Fetches one file of a set; a folder on a server that tells letter case
  // apart may hold DOS names in capitals or in small letters.
  async function fetchPicture(folder, name) {
    const tried = new Set();
    for (const candidate of [name, name.toUpperCase(), name.toLowerCase()]) {
      if (tried.has(candidate)) continue;
      tried.add(candidate);
      const response = await fetch(new URL(encodeURIComponent(candidate), folder), { credentials: 'same-origin' });
      if (response.ok) return new Uint8Array(await response.arrayBuffer());
    }
    return null;
  }

  // A set in a folder of the server: the files the program asks for, those
  // that are there.
  function folderSource(folder, label) {
    return {
      label,
      async files(program) {
        const names = (await catalogue)[program].map((f) => f.name);
        const found = await Promise.all(names.map((name) => fetchPicture(folder, name)));
        const files = new Map();
        names.forEach((name, i) => {
          if (found[i] !== null) files.set(name, found[i]);
        });
        return files;
      },
    };
  }

  const sampleSource = (program) => folderSource(new URL(`samples/${program}/`, location.href), 'sample pictures');

  // The user's own files, by name as they came.
  const yours = new Map();
  const yoursSource = {
    label: 'your pictures',
    async files(program) {
      const wanted = new Set((await catalogue)[program].map((f) => f.name.toLowerCase()));
      const files = new Map();
      for (const [name, file] of yours) {
        if (wanted.has(name.toLowerCase())) files.set(name, new Uint8Array(await file.arrayBuffer()));
      }
      return files;
    },
  };

  // ---- playing -------------------------------------------------------------

  let current = null;
  let lastChoice = null;

  function setStatus(text) {
    $('status').textContent = text;
  }

  function markPlaying(program) {
    for (const card of document.querySelectorAll('.card')) card.classList.toggle('playing', card.dataset.program === program);
  }

  async function play(program, source) {
    if (current) current.abandon();
    lastChoice = { program, source };
    setStatus(`${program}: loading ${source.label} …`);
    $('again').disabled = true;
    const files = await source.files(program);
    const run = new Run(program, source, files);
    if (current && current !== run) current.abandon();
    current = run;
    record.run = run.info;
    run.module = await instantiate(run.host);
    if (current !== run) return;

    const fs = run.module.FS;
    fs.mkdir('/set');
    for (const [name, bytes] of files) fs.writeFile(`/set/${name}`, bytes);
    fs.chdir('/set');

    $('output').hidden = true;
    $('output').textContent = '';
    $('hint').hidden = true;
    document.title = program;
    setStatus(`${program} is playing ${source.label}.`);
    markPlaying(program);
    screenBox.focus({ preventScroll: true });
    run.info.startedAt = performance.now();
    try {
      run.module.callMain([program]);
    } catch (e) {
      if (!isExit(e)) throw e;
    }
  }

  function chosenSource(program) {
    const yoursChosen = document.querySelector('input[name="pictures"]:checked').value === 'yours';
    return yoursChosen ? yoursSource : sampleSource(program);
  }

  for (const card of document.querySelectorAll('.card')) {
    card.addEventListener('click', () => play(card.dataset.program, chosenSource(card.dataset.program)));
  }
  $('again').addEventListener('click', () => {
    if (lastChoice) play(lastChoice.program, lastChoice.source);
  });

  // ---- keys ----------------------------------------------------------------

  const formControl = (target) => target instanceof HTMLElement && target.closest('input, select, textarea, button, a') !== null;

  document.addEventListener('keydown', (event) => {
    speaker.unlock();
    const run = current;
    if (!run || run.ended || !run.module || event.metaKey || formControl(event.target)) return;
    // Tab stays the browser's, so that the focus can leave the screen.
    if (event.code === 'Tab') return;
    const module = run.module;
    // Two names of up to 31 bytes each, as web_host.cpp keeps them.
    const names = module._web_key_names();
    module.stringToUTF8(event.code || '', names, 32);
    module.stringToUTF8(event.key || '', names + 32, 32);
    const taken = module._web_key_down(event.shiftKey, event.ctrlKey, event.altKey,
                                       event.getModifierState('CapsLock'), event.getModifierState('NumLock'));
    if (!taken) return;
    // The function keys stay the browser's too (reload, full screen, tools).
    if (!/^F([1-9]|1[0-2])$/.test(event.code)) event.preventDefault();
    run.inputArrived();
  });
  document.addEventListener('pointerdown', () => speaker.unlock(), { capture: true });
  screenBox.addEventListener('pointerdown', () => screenBox.focus({ preventScroll: true }));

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

  // New files replace the ones given before; the program whose names they
  // fit best plays them at once.
  async function takeFiles(files) {
    if (files.length === 0) return;
    yours.clear();
    for (const file of files) if (!yours.has(file.name)) yours.set(file.name, file);
    const best = await showYours();
    $('yours-choice').checked = true;
    play(best || (lastChoice ? lastChoice.program : 'anim1'), yoursSource);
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
    return files;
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
    takeFiles(await droppedFiles(event.dataTransfer));
  });
  for (const id of ['pick-files', 'pick-folder']) {
    $(id).addEventListener('change', (event) => {
      takeFiles([...event.target.files]);
      event.target.value = '';
    });
  }

  // ---- ?program=animN&set=URL -----------------------------------------------

  const query = new URLSearchParams(location.search);
  const asked = query.get('program');
  if (asked !== null) {
    if (!programs.includes(asked)) {
      setStatus(`There is no program "${asked}": anim1, anim2, anim3 or anim4.`);
    } else if (query.has('set')) {
      const given = query.get('set');
      const folder = new URL(given.endsWith('/') ? given : `${given}/`, location.href);
      if (folder.origin !== location.origin) setStatus(`The set must be on this server: ${given}`);
      else play(asked, folderSource(folder, `the set in ${given}`));
    } else {
      play(asked, sampleSource(asked));
    }
  }
})();
