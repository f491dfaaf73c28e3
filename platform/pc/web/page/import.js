// import.js -- a set of the visitor's own animated GIF or PNG frames, made
// in the page as pictool import makes it: the browser's own decoders give
// the screens, and the import's core in its own module (import-module.js,
// import.wasm) makes the set and its report.  page.js loads this script
// the first time images are given, and hands it what it needs of the page.
'use strict';
// told(message) is a failure told to the visitor as it is; instantiate()
// a fresh instance of the import's module; lastProgram() the program chosen
// last; catalogue the files each program reads.
window.animImport = function ({ told, programs, catalogue, instantiate, lastProgram }) {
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
        throw told(`this browser cannot decode an animated GIF's frames (Chromium can); drop the frames as PNG files instead`);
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
      const module = await instantiate();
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
      const last = lastProgram();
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

  return importSet;
};
