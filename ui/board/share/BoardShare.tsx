import {
  cloneElement,
  isValidElement,
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type ReactElement,
  type RefObject,
} from 'react';
import {
  Spacing,
  boardT,
  trackShareBoardResult,
  trackShareBoardStart,
  useBoardLanguage,
  usePlayAccent,
  useTheme,
  type ShareResult,
  type ShareSource,
} from '../shellDeps';
import { BoardIcon } from '../view/BoardIcon';
import { shareBoardImage, type ShareEnvironment } from './shareBoardImage';

/** Laid out and drawable, but invisible. */
export const OFFSCREEN_CARD_STYLE: CSSProperties = { position: 'absolute', left: 0, top: 0, opacity: 0 };

/** The longest the card waits for its layout and its images before it reports ready anyway. */
export const CARD_READY_CAP_MS = 1500;

/** Resolves once every image inside the element has decoded (a failed image counts as done). */
export function imagesDecoded(root: HTMLElement): Promise<void> {
  const images = Array.from(root.querySelectorAll('img'));
  return Promise.all(
    images.map((img) => {
      if (typeof img.decode === 'function') return img.decode().catch(() => undefined);
      if (img.complete) return undefined;
      return new Promise<void>((resolve) => {
        img.addEventListener('load', () => resolve(), { once: true });
        img.addEventListener('error', () => resolve(), { once: true });
      });
    }),
  ).then(() => undefined);
}

export interface BoardShareCardProps {
  board: ReactElement;
  cardRef: RefObject<HTMLDivElement | null>;
  style?: CSSProperties;
  onReady: () => void;
}

/**
 * The card drawn into the picture: the board on the theme's background. It reports ready exactly
 * once: after its first layout and once its piece and board images have decoded, or after 1500 ms.
 */
export function BoardShareCard({ board, cardRef, style, onReady }: BoardShareCardProps) {
  const theme = useTheme();
  const reported = useRef(false);
  const readyRef = useRef(onReady);
  readyRef.current = onReady;
  useLayoutEffect(() => {
    const report = () => {
      if (reported.current) return;
      reported.current = true;
      readyRef.current();
    };
    const timer = setTimeout(report, CARD_READY_CAP_MS);
    const el = cardRef.current;
    if (el) void imagesDecoded(el).then(report);
    return () => clearTimeout(timer);
  }, [cardRef]);
  return (
    <div
      ref={cardRef}
      aria-hidden
      data-testid="board-share-card"
      style={{
        ...OFFSCREEN_CARD_STYLE,
        ...style,
        display: 'inline-block',
        background: theme.background,
        padding: Spacing.three,
        pointerEvents: 'none',
      }}
    >
      {board}
    </div>
  );
}

export interface BoardShare {
  card: ReactElement | null;
  share: (element: ReactElement | null | undefined, title?: string) => Promise<ShareResult>;
  busy: boolean;
}

/** One share at a time per screen: the card exists while a share runs. */
export function useBoardShare(source: ShareSource, env?: ShareEnvironment): BoardShare {
  const [copy, setCopy] = useState<ReactElement | null>(null);
  const cardRef = useRef<HTMLDivElement | null>(null);
  const readyResolve = useRef<(() => void) | null>(null);
  const inFlight = useRef<Promise<ShareResult> | null>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const onReady = useCallback(() => {
    readyResolve.current?.();
    readyResolve.current = null;
  }, []);

  const share = useCallback(
    (element: ReactElement | null | undefined, title?: string): Promise<ShareResult> => {
      if (inFlight.current) return inFlight.current; // a second press joins the running share
      if (!element || !isValidElement(element)) {
        trackShareBoardResult(source, 'error');
        return Promise.resolve('error');
      }
      const run = (async (): Promise<ShareResult> => {
        trackShareBoardStart(source);
        let result: ShareResult;
        try {
          const ready = new Promise<void>((resolve) => {
            readyResolve.current = resolve;
          });
          setCopy(cloneElement(element as ReactElement<Record<string, unknown>>, { animatePieces: false, testID: undefined }));
          await ready;
          result = await shareBoardImage(cardRef, { title }, env);
        } catch {
          result = 'error';
        } finally {
          readyResolve.current = null;
          if (mounted.current) setCopy(null);
          inFlight.current = null;
        }
        trackShareBoardResult(source, result);
        return result;
      })();
      inFlight.current = run;
      return run;
    },
    [source, env],
  );

  const card = copy ? <BoardShareCard board={copy} cardRef={cardRef} onReady={onReady} /> : null;
  return { card, share, busy: copy != null };
}

// ---- the header button -------------------------------------------------------------------------

export const SHARE_MARK_MS = 2000;

type Mark = 'saved' | 'failed' | null;

let spinnerStyleAdded = false;
function ensureSpinnerStyle(): void {
  if (spinnerStyleAdded || typeof document === 'undefined') return;
  spinnerStyleAdded = true;
  const el = document.createElement('style');
  el.textContent = '@keyframes brenquist-board-spin { to { transform: rotate(360deg); } }';
  document.head.appendChild(el);
}

export interface ShareBoardButtonProps {
  onShare: () => Promise<ShareResult | 'unavailable'>;
  busy: boolean;
  testID?: string;
}

export function ShareBoardButton({ onShare, busy, testID }: ShareBoardButtonProps) {
  const theme = useTheme();
  const accent = usePlayAccent();
  useBoardLanguage();
  const [mark, setMark] = useState<Mark>(null);
  const [pressed, setPressed] = useState(false);
  const running = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current);
  }, []);
  ensureSpinnerStyle();

  const press = async () => {
    if (busy || running.current) return;
    running.current = true;
    let result: ShareResult | 'unavailable';
    try {
      result = await onShare();
    } catch {
      result = 'error';
    } finally {
      running.current = false;
    }
    const next: Mark = result === 'saved' ? 'saved' : result === 'error' || result === 'unavailable' ? 'failed' : null;
    if (next == null) return;
    if (timer.current) clearTimeout(timer.current);
    setMark(next);
    timer.current = setTimeout(() => setMark(null), SHARE_MARK_MS);
  };

  const label = busy
    ? boardT('share.board')
    : mark === 'saved'
      ? boardT('share.boardSaved')
      : mark === 'failed'
        ? boardT('share.boardFailed')
        : boardT('share.board');

  return (
    <button
      type="button"
      data-testid={testID}
      aria-label={label}
      aria-busy={busy || undefined}
      onClick={() => void press()}
      onPointerDown={() => setPressed(true)}
      onPointerUp={() => setPressed(false)}
      onPointerLeave={() => setPressed(false)}
      style={{
        background: 'transparent',
        border: 'none',
        padding: 8,
        margin: -8,
        cursor: busy ? 'default' : 'pointer',
        opacity: pressed && !busy ? 0.5 : 1,
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
      }}
    >
      {busy ? (
        <span
          data-icon="spinner"
          style={{
            display: 'inline-block',
            width: 22,
            height: 22,
            boxSizing: 'border-box',
            borderRadius: '50%',
            border: `2.5px solid ${theme.text}`,
            borderTopColor: 'transparent',
            animation: 'brenquist-board-spin 0.8s linear infinite',
          }}
        />
      ) : mark === 'saved' ? (
        <BoardIcon name="checkmark" size={22} color={accent} />
      ) : mark === 'failed' ? (
        <BoardIcon name="alert-circle-outline" size={22} color={accent} />
      ) : (
        <BoardIcon name="share-outline" size={22} color={theme.text} />
      )}
    </button>
  );
}
