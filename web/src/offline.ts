// After one visit the page opens and works with no network: its service worker (sw.js, written by the
// build with the list of the site's files) keeps every file. Only the built page has one, and only
// where the browser allows one: served over https or from localhost (elsewhere navigator has no
// serviceWorker), never opened from a file.
// Called once the page is usable (or failed to start): the worker's copying of the whole site, on a
// first visit, would otherwise take the network and the processor from the page's own start.
let asked = false;
export function keepForOffline(): void {
  if (asked) return;
  asked = true;
  if (!import.meta.env.PROD || !('serviceWorker' in navigator)) return;
  if (location.protocol !== 'https:' && location.protocol !== 'http:') return;
  // After the page's own loading too.
  const register = () => {
    navigator.serviceWorker.register('./sw.js').catch((error: unknown) => {
      // The page works as it is; it is just not kept for the next visit without a network.
      console.warn('the page is not kept for offline use:', error);
    });
  };
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register, { once: true });
}

const fallbackKey = 'quorvel.fellBack';

// A page that cannot start (a file of its version missing) and was not served by the worker (the
// first visit, or a reload that passed the worker by): once, it opens again through the worker, which
// serves the newest version it holds whole. False when there is none to go to.
export async function fallBackToKeptVersion(): Promise<boolean> {
  if (!('serviceWorker' in navigator) || navigator.serviceWorker.controller) return false;
  const registration = await navigator.serviceWorker.getRegistration().catch(() => undefined);
  try {
    if (!registration?.active || sessionStorage.getItem(fallbackKey)) return false;
    sessionStorage.setItem(fallbackKey, '1');
  } catch {
    return false; // without a note of it, a page that fails again would reload for ever
  }
  location.reload();
  return true;
}

// The page started: a later failure may fall back again.
export function startedWell(): void {
  try {
    sessionStorage.removeItem(fallbackKey);
  } catch {
    // nothing noted
  }
}
