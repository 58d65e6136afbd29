// The page around the show: the start screen, the canvas, the keys, the
// sound output and the clock that the program's web host (the *_web.cpp
// files) calls through Module.aubade. Loaded before aubade.js, which finds
// its settings in Module.
'use strict';

(function () {
  const body = document.body;
  const stage = document.getElementById('stage');
  const screen = document.getElementById('screen');
  const panel = document.getElementById('panel');
  const start = document.getElementById('start');
  const startText = document.getElementById('start-text');
  const view = screen.getContext('2d');
  // The screen at its own size, then blown up by whole numbers with nearest:
  // the canvas then covers only the last fraction with linear filtering, so
  // pixels stay crisp and of even width.
  const source = document.createElement('canvas');
  const sourceView = source.getContext('2d');
  const sharp = document.createElement('canvas');
  const sharpView = sharp.getContext('2d');
  let image = null;       // ImageData of the screen's size
  let keyPending = false; // a key for the program since it last asked
  let framesShown = 0;    // for the page benchmark
  let audio = null;       // the AudioContext, made at the visitor's click
  let clockFromAudio = false;
  let originSeconds = 0;
  let output = null;      // the sound output while the program has it open

  function setState(state) {
    body.dataset.state = state;
  }

  function say(line, isError) {
    // The terminal's cursor controls mean nothing here.
    const text = line.replace(/\x1b\[[0-9;?]*[A-Za-z]/g, '');
    panel.textContent += text + '\n';
    panel.scrollTop = panel.scrollHeight;
    if (isError)
      console.error(text);
  }

  // --- the screen ----------------------------------------------------------

  // The largest 4:3 rectangle in the stage, in device pixels; its height a
  // whole multiple of the screen's height when one fits.
  function layout() {
    if (!image)
      return;
    const ratio = window.devicePixelRatio || 1;
    const boxWidth = Math.floor(stage.clientWidth * ratio);
    const boxHeight = Math.floor(stage.clientHeight * ratio);
    let height = Math.min(boxHeight, Math.floor(boxWidth * 3 / 4));
    if (height >= image.height)
      height -= height % image.height;
    const width = Math.round(height * 4 / 3);
    screen.width = Math.max(1, width);
    screen.height = Math.max(1, height);
    screen.style.width = width / ratio + 'px';
    screen.style.height = height / ratio + 'px';
    sharp.width = image.width * Math.max(1, Math.ceil(width / image.width));
    sharp.height = image.height * Math.max(1, Math.ceil(height / image.height));
    draw();
  }

  function draw() {
    sharpView.imageSmoothingEnabled = false;
    sharpView.drawImage(source, 0, 0, sharp.width, sharp.height);
    view.imageSmoothingEnabled = true;
    view.imageSmoothingQuality = 'low';
    view.drawImage(sharp, 0, 0, screen.width, screen.height);
  }

  function showScreen(bytes, width, height) {
    framesShown++;
    if (!image || image.width !== width || image.height !== height) {
      source.width = width;
      source.height = height;
      image = sourceView.createImageData(width, height);
      image.data.set(bytes);
      sourceView.putImageData(image, 0, 0);
      layout();
      return;
    }
    image.data.set(bytes);
    sourceView.putImageData(image, 0, 0);
    draw();
  }

  // Text goes to the panel: the canvas goes black, and stays so when redrawn.
  function textMode() {
    sourceView.fillStyle = '#000';
    sourceView.fillRect(0, 0, source.width, source.height);
    draw();
  }

  function toggleFullscreen() {
    if (document.fullscreenElement)
      document.exitFullscreen();
    else if (stage.requestFullscreen)
      stage.requestFullscreen().catch(() => {});
  }

  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  screen.addEventListener('dblclick', toggleFullscreen);

  // --- keys ------------------------------------------------------------------

  const notKeystrokes = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock',
                                 'ScrollLock', 'OS', 'Fn', 'F12']);

  window.addEventListener('keydown', (e) => {
    if (body.dataset.state === 'ready' && (e.key === 'Enter' || e.key === ' ')) {
      e.preventDefault();
      begin();
      return;
    }
    if (body.dataset.state !== 'running' || e.repeat || notKeystrokes.has(e.key))
      return;
    // F is the page's own key, as Alt+Enter is the window's; the browser's
    // shortcuts stay the browser's.
    if ((e.key === 'f' || e.key === 'F') && !e.ctrlKey && !e.altKey && !e.metaKey) {
      toggleFullscreen();
      e.preventDefault();
      return;
    }
    if (e.ctrlKey || e.metaKey)
      return;
    keyPending = true;
    e.preventDefault();
  });

  function takeKey() {
    const key = keyPending;
    keyPending = false;
    return key;
  }

  // --- sound and the clock ----------------------------------------------------

  // The context time the listener hears now, as the audio output last
  // reported it (every few tens of milliseconds, with some jitter).
  function reportedHeardSeconds() {
    const stamp = audio.getOutputTimestamp ? audio.getOutputTimestamp() : null;
    if (stamp && stamp.performanceTime > 0)
      return stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
    return audio.currentTime - (audio.outputLatency || audio.baseLatency || 0);
  }

  // The show's clock in context seconds: the page's steady clock, steered
  // onto the audio clock at most 0.5% faster or slower. It stays smooth and
  // never goes back, as waits need, and keeps with the sound, as the timer
  // ticks and the music cues need.
  const STEER = 0.005;
  let offset = 0;         // context time minus the steady clock, in seconds
  let steeredAt = 0;
  function heardSeconds() {
    const now = performance.now() / 1000;
    if (clockFromAudio) {
      const error = reportedHeardSeconds() - now - offset;
      const most = STEER * (now - steeredAt);
      offset += Math.max(-most, Math.min(most, error));
      steeredAt = now;
    }
    return now + offset;
  }

  function startClock() {
    clockFromAudio = audioAvailable();
    steeredAt = performance.now() / 1000;
    offset = clockFromAudio ? reportedHeardSeconds() - steeredAt : 0;
    originSeconds = heardSeconds();
  }

  function clockSeconds() {
    return heardSeconds() - originSeconds;
  }

  // Resolves after about that many milliseconds; at 0, as soon as the events
  // and tasks waiting now have run (a timer would wait 4 ms at least).
  const channel = new MessageChannel();
  const waiting = [];
  channel.port1.onmessage = () => waiting.shift()();
  function yieldFor(milliseconds) {
    return new Promise((resume) => {
      if (milliseconds >= 1) {
        setTimeout(resume, milliseconds);
      } else {
        waiting.push(resume);
        channel.port2.postMessage(0);
      }
    });
  }

  function audioAvailable() {
    return audio !== null && audio.state === 'running';
  }

  function audioOpen(rate, channels) {
    const next = audio.currentTime + 0.05;
    output = {rate, channels, next, base: next, sources: new Set()};
  }

  function audioClose() {
    for (const s of output.sources)
      s.stop();
    output = null;
  }

  // Plays a block of interleaved samples (frames of them from heap[offset]) right after the one before; true
  // when it came too late for that and follows a gap instead.
  function audioQueue(heap, offset, frames) {
    const o = output;
    const buffer = audio.createBuffer(o.channels, frames, o.rate);
    for (let c = 0; c < o.channels; c++) {
      const data = buffer.getChannelData(c);
      for (let i = 0; i < frames; i++)
        data[i] = heap[offset + i * o.channels + c];
    }
    let late = false;
    const now = audio.currentTime;
    if (o.next < now + 0.005) {
      late = true;
      const gap = now + 0.03 - o.next;
      o.next += gap;
      o.base += gap;
    }
    const s = audio.createBufferSource();
    s.buffer = buffer;
    s.connect(audio.destination);
    s.onended = () => o.sources.delete(s);
    o.sources.add(s);
    s.start(o.next);
    o.next += frames / o.rate;
    return late;
  }

  function audioHeardFrame() {
    return (heardSeconds() - output.base) * output.rate;
  }

  // --- start and end -----------------------------------------------------------

  function begin() {
    if (body.dataset.state !== 'ready')
      return;
    setState('starting');
    try {
      audio = new AudioContext({latencyHint: 'playback'});
    } catch (e) {
      audio = null;  // no sound: the show plays silent on the page's own clock
    }
    const go = () => {
      if (body.dataset.state !== 'starting')
        return;
      startClock();
      setState('running');
      screen.focus();
      Module.callMain([]);
    };
    if (!audio) {
      go();
      return;
    }
    // A context that the browser keeps suspended never says so: after a
    // second the show goes on without sound rather than not at all.
    audio.resume().then(go, go);
    setTimeout(go, 1000);
  }

  start.addEventListener('click', begin);

  window.Module = {
    noInitialRun: true,
    print: (line) => say(line, false),
    printErr: (line) => say(line, true),
    preRun: [() => {
      Module.addRunDependency('bindat.imc');
      fetch('bindat.imc')
        .then((r) => {
          if (!r.ok)
            throw new Error('bindat.imc: ' + r.status + ' ' + r.statusText);
          return r.arrayBuffer();
        })
        .then((bytes) => {
          Module.FS.writeFile('/bindat.imc', new Uint8Array(bytes));
          Module.removeRunDependency('bindat.imc');
        })
        .catch((e) => {
          setState('failed');
          startText.textContent = 'The data file could not be loaded.';
          say(String(e), true);
        });
    }],
    onRuntimeInitialized: () => {
      if (body.dataset.state !== 'loading')
        return;
      setState('ready');
      startText.textContent = 'click to start';
    },
    onExit: (status) => {
      setState('ended');
      if (output)
        audioClose();
    },
    aubade: {clockSeconds, yieldFor, showScreen, textMode, takeKey, audioAvailable, audioOpen, audioClose,
             audioQueue, audioHeardFrame, framesShown: () => framesShown},
  };
  setState('loading');
})();
