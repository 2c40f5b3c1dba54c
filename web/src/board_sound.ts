// The page's own board's sound generator, through Web Audio: one steady tone at the pitch the core
// gives for the board's note, silent while the board is silent, while another board is on the line,
// and while the pupil muted it. A browser lets a page sound only after the pupil's first key or click
// on it: until then no audio is made at all, and a note already sounding on the board starts then.

// What the tone needs of Web Audio (an AudioContext), so that tests can stand in for it.
export type ToneContext = Pick<BaseAudioContext, 'createOscillator' | 'createGain' | 'destination' | 'state'> & {
  resume(): Promise<void>;
};

// Quiet: a laptop's speaker at a lesson, beside twenty others.
const toneGain = 0.05;

// The events that give a page the browser's user activation (a key, a click, a touch's end).
const gestures = ['keydown', 'pointerdown', 'pointerup', 'touchend'] as const;

interface Activation {
  hasBeenActive: boolean;
}

export class BoardSound {
  private context: ToneContext | undefined;
  private tone: { oscillator: OscillatorNode; gain: GainNode } | undefined;
  private hz = 0; // the board's note
  private sounding = 0; // the pitch of the tone playing; 0: none
  private allowed = false;
  private unavailable = false; // the browser gave no audio: the board stays silent, the page goes on

  constructor(
    private muted: boolean,
    private readonly makeContext: () => ToneContext = () => new AudioContext(),
    gestureTarget: EventTarget = window,
    private readonly activation: () => Activation | undefined = () => navigator.userActivation,
  ) {
    const allow = () => {
      // Escape and the browser's own keys give no activation: the next key or click may.
      if (this.activation()?.hasBeenActive === false) return;
      for (const name of gestures) gestureTarget.removeEventListener(name, allow, true);
      this.allowed = true;
      this.apply();
    };
    for (const name of gestures) gestureTarget.addEventListener(name, allow, { capture: true, passive: true });
  }

  isMuted(): boolean {
    return this.muted;
  }

  // The pitch the board sounds now (Hz), 0 for silence.
  sound(hz: number): void {
    this.hz = hz;
    this.apply();
  }

  setMuted(muted: boolean): void {
    this.muted = muted;
    this.apply();
  }

  private apply(): void {
    const wanted = this.allowed && !this.muted && !this.unavailable ? this.hz : 0;
    if (wanted === this.sounding) return;
    this.sounding = wanted;
    if (wanted === 0) {
      this.stop();
      return;
    }
    if (this.tone) {
      this.tone.oscillator.frequency.value = wanted;
      return;
    }
    try {
      this.start(wanted);
    } catch {
      this.unavailable = true;
      this.sounding = 0;
      this.stop();
    }
  }

  private start(hz: number): void {
    this.context ??= this.makeContext();
    const context = this.context;
    if (context.state === 'suspended') void context.resume().catch(() => {});
    const oscillator = context.createOscillator();
    oscillator.type = 'square'; // the board's buzzer
    oscillator.frequency.value = hz;
    const gain = context.createGain();
    gain.gain.value = toneGain;
    oscillator.connect(gain);
    gain.connect(context.destination);
    this.tone = { oscillator, gain };
    oscillator.start();
  }

  private stop(): void {
    const tone = this.tone;
    this.tone = undefined;
    if (!tone) return;
    try {
      tone.oscillator.stop();
    } catch {
      // never started: nothing sounds
    }
    tone.oscillator.disconnect();
    tone.gain.disconnect();
  }
}
