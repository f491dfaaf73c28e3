// page.js -- the page around the players: the menu, the pictures a program
// reads, the on-screen keys, and the host object that the browser host
// (web_host.cpp, through web_host.js) hands its screen, waits, speaker,
// output, pause, screenshots and end to.  It stands on player.js, which
// the build puts before it, both in one closure.
//
// Each run is a fresh instance of the one compiled module, so that a
// program always starts on a freshly powered PC.  What a run did is kept in
// window.animPage.run for scripts: the shows of the screen, the waits
// asked for, the tones and what reached the speaker, the output and the
// diagnosis, the screenshots and the exit status.
//
// The same script runs in the single page that holds everything
// (anim-offline.html, made by offline.js).
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  // A desynchronized canvas goes to the screen on its own, past the page's
  // compositing: half the work for each frame.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const screenBox = $('screen');
  const painter = sharpPainter(canvas, $('sharp'), screenBox);

  const speaker = makeSpeaker((hz) => {
    if (current) current.info.sounds.push([performance.now(), hz]);
  });

  // Whether the sound is off now.
  function toggleMute() {
    speaker.muted = !speaker.muted;
    speaker.apply();
    $('mute').setAttribute('aria-pressed', String(speaker.muted));
    $('mute').textContent = speaker.muted ? 'Sound on' : 'Sound off';
    return speaker.muted;
  }

  // F1's keys: the table beside the screen, marked and in view.
  function markKeys(shown) {
    const keys = document.querySelector('.keys');
    keys.classList.toggle('shown', shown);
    if (shown) keys.scrollIntoView({ block: 'nearest' });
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
        // F1: the keys beside the screen, marked, until a key.
        keys: (shown) => {
          markKeys(shown);
          self.info.keysShown = shown;
          return true;
        },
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
      if (mode === 0x13) painter.hide();
      else painter.draw();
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

    // Wakes the program at deadline, or at a key when untilInput; the host
    // takes a wake within half a millisecond as the deadline.
    sleep(deadline, untilInput, wake) {
      if (this.ended) return;
      let done = false;
      let drop = null;
      const resume = () => {
        if (done || this.ended) return;
        done = true;
        if (drop) drop();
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
      drop = armWake(deadline, resume);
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

    // Saves the screenshot; its number, which its name ends in.
    screenshot(png) {
      const count = (shotCounts[this.program] || 0) + 1;
      shotCounts[this.program] = count;
      const name = `${this.program}_${String(count).padStart(4, '0')}.png`;
      this.info.screenshots.push([name, png.length]);
      download(name, png, 'image/png');
      return count;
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
      markKeys(false);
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

  // The sample sets inside the single page, each a list of [name, size]
  // and the pictures one after the other.
  function packedSource(program) {
    return {
      label: 'sample pictures',
      folder: `samples/${program}`,
      place: 'this page\'s samples',
      again: ', and play again',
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
    place: 'your pictures',
    again: ', and drop or choose them all again',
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
    for (const button of document.querySelectorAll('[data-key], #pause, #shot, .give')) button.disabled = run === null;
    $('pause').setAttribute('aria-pressed', 'false');
    $('pause').textContent = 'Pause';
    $('again').disabled = run !== null || lastChoice === null;
  }

  // The screen of a run about to start: black, with nothing over it.
  function clearScreen() {
    painter.hide();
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
    markKeys(false);
    document.title = program;
    setStatus(`${program}: loading ${source.label} …`);
    bringIntoView();
    let run;
    let files;
    try {
      files = await source.files(program, mine.controller.signal);
      if (choice !== mine) return;
      run = new Run(program, source);
      run.files = files;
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

    const unfit = putFiles(run.module, files);
    if (unfit !== null) {
      tell(`${program} cannot take ${unfit}: too many files, or too large. Give it only its own pictures.`);
      return;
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

  // A key for the PC, as a keydown event gives it, repeat when the key is
  // held: what the host did with it (0 not taken, 1 taken, 2 one of the
  // window's own keys).
  function sendKey(code, key, shift, ctrl, alt, capsLock = false, numLock = false, repeat = false) {
    const run = current;
    if (!run || run.ended || !run.module) return 0;
    const taken = typeKey(run.module, code, key, shift, ctrl, alt, capsLock, numLock, repeat);
    if (taken) run.inputArrived();
    return taken;
  }

  // A pad's buttons and stick, as keys for the show now playing.
  watchPads((index, pressed, x, y) => {
    const run = current;
    if (run && !run.ended && run.module && run.module._web_pad(index, pressed, x, y)) run.inputArrived();
  });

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

  function withImport() {
    if (!importer) {
      importer = loadImporter();
      // A failed load is tried afresh the next time.
      importer.catch(() => {
        importer = null;
      });
    }
    return importer;
  }

  async function importSet(images, folder) {
    return (await withImport())(images, folder);
  }

  // The set playing given back, made by the import's module: its files as
  // a zip, its show as a GIF.  Written small: every byte here is in the
  // page's first load.
  for (const button of document.querySelectorAll('.give')) {
    button.onclick = () => withImport().then((give) => give.give(button.value, current))
      .then((made) => download(...made), (e) => tell(e.message));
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
