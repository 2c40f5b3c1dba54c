// The board's sound through a stand-in for Web Audio: nothing is made before the pupil's first key or
// click, the board's note sounds at its pitch after it, and silence, a mute or a browser without audio
// stop or prevent the tone.
import { describe, expect, it } from 'vitest';

import { BoardSound, type ToneContext } from '../src/board_sound';

// What the stand-in saw: each tone's pitches, whether it was started and stopped.
interface Tone {
  pitches: number[];
  started: boolean;
  stopped: boolean;
}

function fakeAudio(options: { refuse?: boolean } = {}) {
  const tones: Tone[] = [];
  let contexts = 0;
  const make = (): ToneContext => {
    if (options.refuse) throw new DOMException('no audio device', 'NotSupportedError');
    ++contexts;
    const node = { connect() {}, disconnect() {} };
    return {
      state: 'running',
      destination: node as unknown as AudioDestinationNode,
      resume: async () => {},
      createGain: () => ({ ...node, gain: { value: 1 } }) as unknown as GainNode,
      createOscillator: () => {
        const tone: Tone = { pitches: [], started: false, stopped: false };
        tones.push(tone);
        const oscillator = {
          ...node,
          type: 'sine',
          frequency: {
            set value(hz: number) {
              tone.pitches.push(hz);
            },
          },
          start: () => void (tone.started = true),
          stop: () => void (tone.stopped = true),
        };
        return oscillator as unknown as OscillatorNode;
      },
    };
  };
  return { make, tones, contexts: () => contexts };
}

// A page's events, and whether the browser counts the page as used yet.
function page(activeAfterKey = true) {
  const target = new EventTarget();
  const state = { hasBeenActive: false };
  const press = (key: string) => {
    if (activeAfterKey && key !== 'Escape') state.hasBeenActive = true;
    target.dispatchEvent(new Event('keydown'));
  };
  return { target, activation: () => state, press };
}

describe("the board's sound", () => {
  it('makes no audio before the first key, then sounds the note already set', () => {
    const audio = fakeAudio();
    const p = page();
    const sound = new BoardSound(false, audio.make, p.target, p.activation);
    sound.sound(440);
    expect(audio.contexts()).toBe(0);
    p.press('Escape'); // gives the page no activation
    expect(audio.contexts()).toBe(0);
    p.press('a');
    expect(audio.tones).toEqual([{ pitches: [440], started: true, stopped: false }]);
  });

  it('follows the board: a new note changes the pitch, silence stops the tone, and a mute keeps it quiet', () => {
    // [what happens, the tones seen after it]
    const audio = fakeAudio();
    const p = page();
    const sound = new BoardSound(false, audio.make, p.target, p.activation);
    p.press('a');
    const rows: [string, () => void, Tone[]][] = [
      ['До', () => sound.sound(261.63), [{ pitches: [261.63], started: true, stopped: false }]],
      ['Ре', () => sound.sound(293.66), [{ pitches: [261.63, 293.66], started: true, stopped: false }]],
      ['the same note again', () => sound.sound(293.66), [{ pitches: [261.63, 293.66], started: true, stopped: false }]],
      ['выкл', () => sound.sound(0), [{ pitches: [261.63, 293.66], started: true, stopped: true }]],
      ['muted', () => sound.setMuted(true), [{ pitches: [261.63, 293.66], started: true, stopped: true }]],
      ['Ля while muted', () => sound.sound(440), [{ pitches: [261.63, 293.66], started: true, stopped: true }]],
      [
        'unmuted',
        () => sound.setMuted(false),
        [
          { pitches: [261.63, 293.66], started: true, stopped: true },
          { pitches: [440], started: true, stopped: false },
        ],
      ],
      [
        'muted while sounding',
        () => sound.setMuted(true),
        [
          { pitches: [261.63, 293.66], started: true, stopped: true },
          { pitches: [440], started: true, stopped: true },
        ],
      ],
    ];
    for (const [what, happens, tones] of rows) {
      happens();
      expect(audio.tones, what).toEqual(tones);
    }
    expect(audio.contexts()).toBe(1);
  });

  it('starts muted as the settings keep it', () => {
    const audio = fakeAudio();
    const p = page();
    const sound = new BoardSound(true, audio.make, p.target, p.activation);
    p.press('a');
    sound.sound(440);
    expect(sound.isMuted()).toBe(true);
    expect(audio.tones).toEqual([]);
  });

  it('stays silent, without failing, where the browser gives no audio', () => {
    const audio = fakeAudio({ refuse: true });
    const p = page();
    const sound = new BoardSound(false, audio.make, p.target, p.activation);
    p.press('a');
    expect(() => sound.sound(440)).not.toThrow();
    expect(() => sound.sound(0)).not.toThrow();
    expect(audio.tones).toEqual([]);
  });
});
