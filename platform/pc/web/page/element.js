// element.js -- the player that other pages embed: one script,
// anim-player.js (the module's glue, player.js and this, made by the
// build), and an element,
//
//   <anim-player program="anim2" set="folder/" muted keys></anim-player>
//
// that plays program on the pictures of set (a folder, from the page's
// address; without it the samples beside the script), with the sound off
// at first where muted is given, and the on-screen keys below the screen
// where keys is.  Each player on a page runs an instance of the module of
// its own, takes the keys while it has the focus (a click or a tap on its
// screen gives it that), has a speaker of its own and its own status line.
// The module is fetched from beside the script, once for all of them.
//
// What a player did is kept in its property record for scripts: the
// program, its frames, the text on its screen, its waits and what reached
// its speaker, whether it waits for a key or is paused, its exit status.

  const style = `
:host { display: block; width: 640px; max-width: 100%; font: 14px/1.4 system-ui, sans-serif; }
.screen { position: relative; width: 100%; aspect-ratio: 4 / 3; background: #000; overflow: hidden; outline: none; }
.screen:focus-visible { box-shadow: 0 0 0 2px #5ff; }
.screen:fullscreen { display: flex; align-items: center; justify-content: center; }
canvas.picture { display: block; width: 100%; height: 100%; image-rendering: pixelated; }
.screen:fullscreen canvas.picture { width: min(100vw, 133.333vh); height: min(75vw, 100vh); }
canvas.sharp { position: absolute; }
.screen.text canvas.picture { visibility: hidden; }
.told { position: absolute; left: 6%; right: 6%; top: 30%; margin: 0; padding: 8px 12px; border-radius: 4px;
  color: #eee; background: rgba(20, 20, 28, 0.92); border: 1px solid #844; overflow-wrap: anywhere; }
.status { margin: 4px 0; font-size: 13px; }
.pad { display: flex; flex-wrap: wrap; gap: 6px; }
.pad button { font: inherit; color: #ddd; background: #2a2a36; border: 1px solid #444; border-radius: 4px;
  padding: 4px 10px; min-height: 36px; cursor: pointer; touch-action: manipulation; }
.pad button:disabled { opacity: 0.45; }
[hidden] { display: none !important; }
`;

  // The on-screen keys: code, key, Ctrl held, and what they say.
  const padKeys = [
    ['ArrowUp', 'ArrowUp', false, '↑ Slower'],
    ['ArrowDown', 'ArrowDown', false, '↓ Faster'],
    ['ArrowLeft', 'ArrowLeft', false, '← Colour'],
    ['ArrowRight', 'ArrowRight', false, 'Colour →'],
    ['Escape', 'Escape', false, 'End'],
    ['Pause', 'Cancel', true, 'Break'],
  ];

  // The pictures a player plays: its set's folder, or the samples.
  function playerSource(program, set) {
    if (set === null || set === '') {
      return folderSource(new URL(`samples/${program}/`, scriptBase), 'sample pictures', `samples/${program}`);
    }
    const folder = new URL(set.endsWith('/') ? set : `${set}/`, document.baseURI);
    return folderSource(folder, `the set in ${set}`, set);
  }

  class AnimPlayer extends HTMLElement {
    constructor() {
      super();
      const root = this.attachShadow({ mode: 'open' });
      root.innerHTML = `<style>${style}</style>
<div class="screen" tabindex="0" part="screen" aria-label="the PC's screen">
<canvas class="picture" width="320" height="200"></canvas><canvas class="sharp" hidden></canvas>
<p class="told" role="alert" hidden></p></div>
<div class="status" role="status" part="status"></div>
<div class="pad" part="keys" aria-label="the keyboard's keys" hidden></div>`;
      this.screen = root.querySelector('.screen');
      this.canvas = root.querySelector('.picture');
      this.context = this.canvas.getContext('2d', { alpha: false });
      this.painter = sharpPainter(this.canvas, root.querySelector('.sharp'), this.screen);
      this.toldBox = root.querySelector('.told');
      this.statusLine = root.querySelector('.status');
      this.pad = root.querySelector('.pad');
      this.speaker = makeSpeaker((hz) => this.record && this.record.sounds.push([performance.now(), hz]));
      this.run = null;
      this.record = null;
      this.shots = 0;

      for (const [code, key, ctrl, words] of padKeys) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = words;
        button.addEventListener('mousedown', (event) => event.preventDefault());
        button.addEventListener('click', () => this.typed(code, key, false, ctrl, false));
        this.pad.append(button);
      }
      this.screen.addEventListener('keydown', (event) => this.keydown(event));
      this.screen.addEventListener('pointerdown', () => this.screen.focus({ preventScroll: true }));
      // Where the program waits for a key, a tap or a click on the screen
      // is one; after the end, it plays the show again.
      this.screen.addEventListener('click', () => {
        const run = this.run;
        if (run && !run.ended && run.awaitingKey) this.typed('Enter', 'Enter', false, false, false);
        else if (run && run.ended && run.status !== null) this.play();
      });
      for (const type of ['pointerup', 'touchend', 'keydown']) this.addEventListener(type, () => this.speaker.unlock());
    }

    // The attributes are read here: an element the parser makes has none
    // yet when it is constructed.
    connectedCallback() {
      this.pad.hidden = !this.hasAttribute('keys');
      if (this.record === null) this.speaker.muted = this.hasAttribute('muted');
      if (!this.run) this.play();
    }

    disconnectedCallback() {
      this.stop();
      this.run = null;
    }

    setStatus(text) {
      this.statusLine.textContent = text;
    }

    tell(text) {
      this.toldBox.textContent = text;
      this.toldBox.hidden = false;
      this.setStatus(text);
    }

    // The status line: what the show is doing now.
    tellState() {
      const run = this.run;
      if (!run || run.ended) return;
      if (run.paused) this.setStatus(`${run.program} is paused: Alt+P goes on.`);
      else if (run.awaitingKey) this.setStatus(`${run.program} waits for a key: press one, or tap the screen.`);
      else this.setStatus(`${run.program} is playing ${run.source.label}.`);
    }

    stop() {
      const run = this.run;
      if (!run || run.ended) return;
      run.ended = true;
      run.waiter = null;
      if (run.controller) run.controller.abort();
      this.speaker.paused = false;
      this.speaker.tone(0);
    }

    async play() {
      this.stop();
      const program = this.getAttribute('program') || 'anim1';
      this.toldBox.hidden = true;
      this.painter.hide();
      this.context.fillStyle = '#000';
      this.context.fillRect(0, 0, this.canvas.width, this.canvas.height);
      const run = { program, source: null, module: null, ended: false, status: null, waiter: null, paused: false,
        awaitingKey: false, mode: 0, image: null, output: '', diagnosis: '', told: '', controller: new AbortController() };
      this.run = run;
      this.record = { program, frames: 0, text: '', waits: [], sounds: [], paused: false, awaitingKey: false,
        output: '', diagnosis: '', status: null };
      for (const button of this.pad.children) button.disabled = true;
      if (!programs.includes(program)) {
        this.tell(`There is no program "${program}": anim1, anim2, anim3 or anim4.`);
        return;
      }
      let files;
      try {
        run.source = playerSource(program, this.getAttribute('set'));
        this.setStatus(`${program}: loading ${run.source.label} …`);
        files = await run.source.files(program, run.controller.signal);
        if (this.run !== run) return;
        run.module = await instantiate(this.hostOf(run), (line) => this.diagnosis(run, line));
      } catch (e) {
        if (this.run !== run || replaced(e)) return;
        this.tell(e instanceof Told ? e.message : `${program} could not start: ${e.message}`);
        run.ended = true;
        return;
      }
      if (this.run !== run) return;
      const unfit = putFiles(run.module, files);
      if (unfit !== null) {
        this.tell(`${program} cannot take ${unfit}: too many files, or too large.`);
        return;
      }
      for (const button of this.pad.children) button.disabled = false;
      this.tellState();
      try {
        run.module.callMain([program, run.source.folder]);
      } catch (e) {
        if (!isExit(e)) throw e;
      }
    }

    // The host object that web_host.cpp hands this player's screen, waits,
    // speaker, output, pause, screenshots and end to.
    hostOf(run) {
      const record = this.record;
      const live = () => this.run === run && !run.ended;
      return {
        show: (rgba, width, height, mode, text) => {
          if (this.run !== run || (run.ended && run.status === null)) return;
          if (this.canvas.width !== width || this.canvas.height !== height) {
            this.canvas.width = width;
            this.canvas.height = height;
          }
          if (!run.image || run.image.width !== width || run.image.data.buffer !== rgba.buffer ||
              run.image.data.byteOffset !== rgba.byteOffset) {
            run.image = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height);
          }
          this.context.putImageData(run.image, 0, 0);
          run.mode = mode;
          if (mode === 0x13) {
            this.painter.hide();
            ++record.frames;
          } else {
            this.painter.draw();
          }
          record.text = text;
        },
        sleep: (deadline, untilInput, wake) => {
          if (!live()) return;
          let done = false;
          let drop = null;
          const resume = () => {
            if (done || !live()) return;
            done = true;
            if (drop) drop();
            run.waiter = null;
            try {
              wake();
            } catch (e) {
              if (!isExit(e)) throw e;
            }
          };
          if (untilInput) run.waiter = resume;
          if (!run.paused) this.keyAwaited(run, untilInput && run.mode !== 0x13);
          drop = armWake(deadline, resume);
        },
        waitBegins: (ms) => {
          if (record.waits.length < 4096) record.waits.push(Math.round(ms * 1000) / 1000);
        },
        tone: (divisor, hz) => {
          if (live()) this.speaker.tone(hz);
        },
        output: (bytes) => {
          for (const b of bytes) run.output += String.fromCharCode(b);
          record.output = run.output.replace(/\r\n/g, '\n');
        },
        end: (status) => {
          run.ended = true;
          run.status = status;
          record.status = status;
          run.waiter = null;
          this.speaker.paused = false;
          this.speaker.tone(0);
          for (const button of this.pad.children) button.disabled = true;
          const why = run.diagnosis ? `: ${factsOf(run.diagnosis).replace(/^[^:]*: /, '')}` : '';
          this.setStatus(`${run.program} ended with exit status ${status}${why}. A tap or a click on the screen plays it again.`);
          if (run.told) {
            this.toldBox.textContent = run.told;
            this.toldBox.hidden = false;
          }
        },
        fullscreen: () => {
          if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
          else if (this.screen.requestFullscreen) this.screen.requestFullscreen().catch(() => {});
        },
        paused: (paused) => {
          run.paused = paused;
          record.paused = paused;
          this.speaker.paused = paused;
          this.speaker.apply();
          this.tellState();
        },
        // F1: the keys on the status line, until a key.
        keys: (shown) => {
          record.keysShown = shown;
          if (shown) this.setStatus('Keys: \u2191 \u2193 slower, faster; \u2190 \u2192 colour; Esc end; Alt+P pause; '
            + 'Alt+M sound; Ctrl+F5 screenshot; Alt+Enter full screen');
          else this.tellState();
          return true;
        },
        // Whether the sound is off now.
        toggleMute: () => {
          this.speaker.muted = !this.speaker.muted;
          this.speaker.apply();
          return this.speaker.muted;
        },
        // The screenshot's number, which its name ends in.
        screenshot: (png) => {
          this.shots += 1;
          download(`${run.program}_${String(this.shots).padStart(4, '0')}.png`, png, 'image/png');
          return this.shots;
        },
      };
    }

    diagnosis(run, line) {
      if (this.run !== run) return;
      run.diagnosis += `${run.diagnosis ? '\n' : ''}${line}`;
      this.record.diagnosis = run.diagnosis;
      run.told = `${run.told ? `${run.told}\n` : ''}${inPageWords(line, run.program, run.source)}`;
    }

    keyAwaited(run, awaited) {
      if (awaited === run.awaitingKey) return;
      run.awaitingKey = awaited;
      this.record.awaitingKey = awaited;
      this.tellState();
    }

    // A key for this player's PC (repeat when the key is held); a program
    // waiting for one goes on.
    typed(code, key, shift, ctrl, alt, capsLock = false, numLock = false, repeat = false) {
      const run = this.run;
      if (!run || run.ended || !run.module) return 0;
      const taken = typeKey(run.module, code, key, shift, ctrl, alt, capsLock, numLock, repeat);
      if (taken && run.waiter) hop(run.waiter);
      return taken;
    }

    // A pad's buttons and stick, while this player has the focus.
    gamepad(index, pressed, x, y) {
      const run = this.run;
      if (run && !run.ended && run.module && run.module._web_pad(index, pressed, x, y) && run.waiter) hop(run.waiter);
    }

    keydown(event) {
      // Tab stays the browser's, so that the focus can leave the screen.
      if (event.metaKey || event.code === 'Tab') return;
      const taken = this.typed(event.code, event.key, event.shiftKey, event.ctrlKey, event.altKey,
        event.getModifierState('CapsLock'), event.getModifierState('NumLock'), event.repeat);
      if (taken === 2 || (taken === 1 && !/^F([1-9]|1[0-2])$/.test(event.code))) event.preventDefault();
    }
  }

  if (!customElements.get('anim-player')) {
    customElements.define('anim-player', AnimPlayer);
    watchPads((index, pressed, x, y) => {
      const player = document.activeElement;
      if (player instanceof AnimPlayer) player.gamepad(index, pressed, x, y);
    });
  }
