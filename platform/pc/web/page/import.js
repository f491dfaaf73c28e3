// import.js -- a set of the visitor's own animated GIF or PNG frames, made
// in the page as pictool import makes it, byte for byte: a GIF's records
// are walked here, read in pieces as they are needed, and refused in
// pictool's words before any picture is decoded; its frames' coded pixels
// and the PNG frames' files go to the import's core in its own module
// (import-module.js, import.wasm), which decodes and fits them, takes the
// frames the set shows, and makes the set and its report; and a set the
// page plays is given back by the same module, as a zip and as a GIF.
// page.js loads this script the first time it is needed, and hands it
// what it needs of the page.
'use strict';
// told(message) is a failure told to the visitor as it is; instantiate()
// a fresh instance of the import's module; lastProgram() the program chosen
// last; catalogue the files each program reads.
window.animImport = function ({ told, programs, catalogue, instantiate, lastProgram }) {
    // A file read in pieces, as the records ask for them: no more of it is
    // held than one piece and the record being read.
    function pieceReader(file) {
      const piece = 1 << 20;
      const r = { start: 0, bytes: new Uint8Array(0), at: 0 };
      // Whether n bytes from the place read up to are in hand, reading on
      // where they are not; false at the file's end.
      r.have = async (n) => {
        if (r.at + n <= r.bytes.length) return true;
        const from = r.start + r.at;
        if (from + n > file.size) return false;
        let data;
        try {
          data = new Uint8Array(await file.slice(from, from + Math.max(n, piece)).arrayBuffer());
        } catch (e) {
          throw told(`cannot read ${file.name} from your disk (${e.name}: ${e.message}).`);
        }
        r.start = from;
        r.bytes = data;
        r.at = 0;
        return r.at + n <= r.bytes.length;
      };
      r.byte = () => r.bytes[r.at++];
      r.word = () => { const v = r.bytes[r.at] | r.bytes[r.at + 1] << 8; r.at += 2; return v; };
      r.take = (n) => { const v = r.bytes.slice(r.at, r.at + n); r.at += n; return v; };
      // Goes on from place: within the piece in hand, or from a new one.
      r.seek = (place) => {
        if (place >= r.start && place < r.start + r.bytes.length) r.at = place - r.start;
        else { r.start = place; r.bytes = new Uint8Array(0); r.at = 0; }
      };
      // Passes over n bytes without reading them.
      r.skip = (n) => {
        if (r.at + n <= r.bytes.length) r.at += n;
        else { r.start += r.at + n; r.bytes = new Uint8Array(0); r.at = 0; }
      };
      return r;
    }

    // The data sub-blocks from where r is, passed over or joined.
    async function gifBlocks(r, keep, damaged) {
      const parts = [];
      let length = 0;
      for (;;) {
        if (!(await r.have(1))) throw damaged();
        const size = r.byte();
        if (size === 0) break;
        if (keep) {
          if (!(await r.have(size))) throw damaged();
          parts.push(r.take(size));
          length += size;
        } else {
          r.skip(size);
        }
      }
      if (!keep) return null;
      const joined = new Uint8Array(length);
      let at = 0;
      for (const part of parts) { joined.set(part, at); at += part.length; }
      return joined;
    }

    // A frame's coded pixels, read through r from where the walk found them.
    async function gifFrameData(r, file, frame) {
      r.seek(frame.dataAt);
      return gifBlocks(r, true, () => told(`cannot read ${file.name}: a damaged GIF file`));
    }

    // A GIF's records walked from its header, frame by frame: what each frame
    // is and where its coded data begins; nothing else is kept.  each(frame)
    // may stop the walk by returning false.
    async function walkGif(file, each) {
      const r = pieceReader(file);
      const damaged = () => told(`cannot read ${file.name}: a damaged GIF file`);
      if (!(await r.have(13))) throw told(`${file.name} is not a GIF file`);
      const signature = String.fromCharCode(...r.take(6));
      if (signature !== 'GIF87a' && signature !== 'GIF89a') throw told(`${file.name} is not a GIF file`);
      const gif = { width: r.word(), height: r.word() };
      const packed = r.byte();
      const backgroundIndex = r.byte();
      r.byte();
      gif.colours = null;
      if (packed & 0x80) {
        const size = 3 * (2 << (packed & 7));
        if (!(await r.have(size))) throw damaged();
        gif.colours = r.take(size);
      }
      gif.background = gif.colours && backgroundIndex * 3 < gif.colours.length
        ? gif.colours.slice(backgroundIndex * 3, backgroundIndex * 3 + 3) : null;
      if (!(await each(null, gif))) return gif;
      const blocks = (keep) => gifBlocks(r, keep, damaged);
      let control = { delay: 0, transparent: -1, disposal: 0 };
      for (let index = 0; ; ) {
        if (!(await r.have(1))) throw damaged();
        const type = r.byte();
        if (type === 0x3B) return gif;
        if (type === 0x21) {
          if (!(await r.have(1))) throw damaged();
          const label = r.byte();
          if (label === 0xF9 && (await r.have(6)) && r.bytes[r.at] === 4) {
            r.byte();
            const flags = r.byte();
            const delay = r.word();
            const transparent = r.byte();
            control = { delay, transparent: flags & 1 ? transparent : -1, disposal: (flags >> 2) & 7 };
          }
          await blocks(false);
          continue;
        }
        if (type !== 0x2C) throw damaged();
        if (!(await r.have(9))) throw damaged();
        const frame = { index, left: r.word(), top: r.word(), width: r.word(), height: r.word(), ...control };
        const flags = r.byte();
        frame.interlaced = (flags & 0x40) !== 0;
        frame.colours = gif.colours;
        if (flags & 0x80) {
          const size = 3 * (2 << (flags & 7));
          if (!(await r.have(size))) throw damaged();
          frame.colours = r.take(size);
        }
        if (!(await r.have(1))) throw damaged();
        frame.codeSize = r.byte();
        frame.dataAt = r.start + r.at;
        await blocks(false);
        control = { delay: 0, transparent: -1, disposal: 0 };
        ++index;
        if (!(await each(frame, gif))) return gif;
      }
    }

    // The width and height in a PNG's header, before anything is decoded.
    async function pngSize(file) {
      let header;
      try {
        header = new Uint8Array(await file.slice(0, 24).arrayBuffer());
      } catch (e) {
        throw told(`cannot read ${file.name} from your disk (${e.name}: ${e.message}).`);
      }
      const png = [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A];
      if (header.length < 24 || png.some((b, i) => header[i] !== b) || String.fromCharCode(...header.subarray(12, 16)) !== 'IHDR') {
        throw told(`cannot read ${file.name}: not a PNG file`);
      }
      const at = (i) => ((header[i] << 24) >>> 0) + (header[i + 1] << 16) + (header[i + 2] << 8) + header[i + 3];
      return { width: Math.min(at(16), 0x7FFFFFFF), height: Math.min(at(20), 0x7FFFFFFF) };
    }

    // A PNG file whole, for the module to decode as pictool does: the
    // browser's canvas would give partly transparent pixels premultiplied.
    async function pngBytes(file) {
      try {
        return new Uint8Array(await file.arrayBuffer());
      } catch (e) {
        throw told(`cannot read ${file.name} from your disk (${e.name}: ${e.message}).`);
      }
    }

    // Makes program's set of an animated GIF or of PNG frames (a folder's,
    // numbered; backdrop.png the backdrop) with the import's own core in the
    // module, as pictool import does: the same refusals, fitting and frames
    // taken, the files, and the report as pictool prints it.
    async function importSet(images, folder) {
      const module = await instantiate();
      const held = [];
      const cString = (text) => {
        const size = text.length * 3 + 1;
        const at = module._malloc(size);
        module.stringToUTF8(text, at, size);
        held.push(at);
        return at;
      };
      const bytesIn = (bytes) => {
        const at = module._malloc(Math.max(bytes.length, 1));
        module.HEAPU8.set(bytes, at);
        held.push(at);
        return at;
      };
      const refused = (at) => { if (at !== 0) throw told(module.UTF8ToString(at)); };
      try {
        // The program: the last one chosen if the source has its number of
        // frames, else the first that has it, else the last one chosen.
        const frameCounts = new Map(programs.map((p, i) => [p, module._web_import_begin(i + 1, 4)]));
        const last = lastProgram();
        let program = last;
        const choose = (count) => {
          program = frameCounts.get(last) === count ? last : programs.find((p) => frameCounts.get(p) === count) || last;
          module._web_import_begin(programs.indexOf(program) + 1, 4);
        };
        const most = module._web_import_most_frames();
        const gif = images.length === 1 && /\.gif$/i.test(images[0].name);
        if (gif) {
          const file = images[0];
          const delays = [];
          const frames = [];
          // The records alone first: the size, the frames' places, their count.
          const shape = await walkGif(file, async (frame, screen) => {
            if (frame === null) {
              refused(module._web_import_size_refused(cString(file.name), screen.width, screen.height));
              return true;
            }
            refused(module._web_import_frame_refused(cString(file.name), frame.index, frame.left, frame.top,
              frame.width, frame.height, screen.width, screen.height));
            delays.push(frame.delay <= 1 ? 10 : frame.delay);
            frames.push(frame);
            return delays.length <= most;
          });
          choose(delays.length);
          const delaysAt = module._malloc(Math.max(delays.length, 1) * 4);
          held.push(delaysAt);
          module.HEAPU32.set(delays, delaysAt >> 2);
          refused(module._web_import_plan(cString(program), cString(file.name), shape.width, shape.height, delays.length,
            delaysAt, 0, 0));
          if (!module._web_import_gif_begin(shape.width, shape.height, shape.background ? bytesIn(shape.background) : 0)) {
            throw told(`cannot read ${file.name}: no room for its screen`);
          }
          const reader = pieceReader(file);
          for (const frame of frames) {
            if (!frame.colours) throw told(`${file.name}: frame ${frame.index + 1} has no colours`);
            const coded = await gifFrameData(reader, file, frame);
            const data = bytesIn(coded);
            const colours = bytesIn(frame.colours);
            const answer = module._web_import_gif_frame(cString(file.name), frame.left, frame.top, frame.width,
              frame.height, frame.interlaced ? 1 : 0, frame.codeSize, data, coded.length, colours,
              frame.colours.length / 3, frame.transparent, frame.disposal);
            module._free(data);
            module._free(colours);
            held.splice(held.indexOf(data), 1);
            held.splice(held.indexOf(colours), 1);
            refused(answer);
          }
        } else {
          const sourceName = `${folder || '.'}/`;
          const backdrops = images.filter((f) => f.name.toLowerCase() === 'backdrop.png');
          if (backdrops.length > 1) throw told(`${sourceName} has ${backdrops.map((f) => f.name).join(' and ')}: which is the backdrop?`);
          const backdrop = backdrops[0] || null;
          const frames = images.filter((f) => f !== backdrop && /\.png$/i.test(f.name)).sort((x, y) => {
            const xs = cString(x.name);
            const ys = cString(y.name);
            return module._web_frame_name_before(xs, ys) ? -1 : module._web_frame_name_before(ys, xs) ? 1 : 0;
          });
          choose(frames.length);
          if (backdrop && programs.indexOf(program) === 3) throw told(`the set has no backdrop, but ${sourceName} has ${backdrop.name}`);
          const size = frames.length > 0 ? await pngSize(frames[0]) : { width: 0, height: 0 };
          const delaysAt = module._malloc(Math.max(frames.length, 1) * 4);
          held.push(delaysAt);
          module.HEAPU32.set(frames.map(() => 1), delaysAt >> 2);
          const namesAt = module._malloc(Math.max(frames.length, 1) * 4);
          held.push(namesAt);
          module.HEAPU32.set(frames.map((f) => cString(f.name)), namesAt >> 2);
          // A frame missing from a numbered run, as pictool tells it.
          const note = module.UTF8ToString(module._web_import_numbering(namesAt, frames.length));
          if (note !== '') {
            throw told(`${sourceName} has ${frames.length} frames (${frames[0].name} to ${frames[frames.length - 1].name}): ${note}`);
          }
          let answer = module._web_import_plan(cString(program), cString(sourceName), size.width, size.height,
            frames.length, delaysAt, backdrop ? 1 : 0, namesAt);
          // A folder's frame is named, not the folder.
          if (answer !== 0 && frames.length > 0) {
            const words = module.UTF8ToString(answer);
            if (words.startsWith(`${sourceName} is `)) throw told(frames[0].name + words.slice(sourceName.length));
          }
          refused(answer);
          const take = async (file, shape, isBackdrop) => {
            if (file.size > module._web_import_most_png_bytes()) throw told(`${file.name} is more than 96 MB, more than import reads`);
            const bytes = await pngBytes(file);
            const at = bytesIn(bytes);
            const refusal = module._web_import_png(cString(file.name), at, bytes.length, shape.width, shape.height,
              isBackdrop ? 1 : 0);
            module._free(at);
            held.splice(held.indexOf(at), 1);
            refused(refusal);
          };
          if (backdrop) {
            const own = await pngSize(backdrop);
            answer = module._web_import_backdrop_refused(own.width, own.height);
            if (answer !== 0) throw told(backdrop.name + module.UTF8ToString(answer));
            await take(backdrop, own, true);
          }
          for (let f = 0; f < frames.length; ++f) {
            // A frame the set passes over is not decoded.
            if (module._web_import_shown(f)) await take(frames[f], size, false);
            else module._web_import_picture(0, 0);
          }
        }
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
        return { program, report, files, source: gif ? images[0].name : `${folder || '.'}/` };
      } finally {
        for (const at of held) module._free(at);
      }
    }

  // The set that run plays (its program, and its files by name in any
  // letter case) given back as the module makes it: 'zip', its files as
  // the program names them, or 'gif', the show as pictool export writes
  // it.  [name, bytes, type] of the download.
  importSet.give = async (kind, { program, files }) => {
    const module = await instantiate();
    const byName = new Map([...files].map(([name, bytes]) => [name.toLowerCase(), bytes]));
    module._web_give_begin(programs.indexOf(program) + 1);
    (await catalogue)[program].forEach(({ name, size }, i) => {
      const bytes = (byName.get(name.toLowerCase()) || new Uint8Array(0)).subarray(0, size);
      const room = module._web_give_room(i, bytes.length);
      if (room !== 0) module.HEAPU8.set(bytes, room);
    });
    const at = module._web_give(kind === 'gif' ? 1 : 0);
    if (at === 0) throw told(`${program} does not play these pictures: there is no set to give back`);
    return [`${program}.${kind}`, module.HEAPU8.slice(at, at + module._web_give_length()), `image/${kind}`];
  };

  return importSet;
};
