// The page's further parts, each started once the editor and the files work. The board's view (the
// in-page board, Web Serial, the monitor panel, run control, the console) is started from here.
import type { PageContext } from './context';

export type PagePart = (ctx: PageContext) => void | Promise<void>;

export const parts: PagePart[] = [];
