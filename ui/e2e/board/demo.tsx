// Test page of the board view: several skins and orientations, markers, arrows and sketches, an
// interactive board, the board picture, and a conformance check of every skin image. Driven by the
// browser checks in board.browser.test.ts; open /e2e/board/index.html?scene=… on the dev server.

import { createRoot } from 'react-dom/client';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { boardFromFen } from '../../board/rules/fen';
import { initialBoard, type Coord, type GameMove } from '../../board/rules/model';
import { setBoardThemeModeOverride } from '../../board/shellDeps';
import { SkinOverrideContext } from '../../board/skins/skinStore';
import { BOARD_SKINS, PIECE_SKINS, boardSkinSource, pieceSkinSource } from '../../board/skins/skins';
import { CHECK_FLASH_MS, XiangqiBoard } from '../../board/view/XiangqiBoard';
import { useBoardMarks, useBoardSketches } from '../../board/sketch/useBoardSketches';
import { BoardShareCard } from '../../board/share/BoardShare';
import { defaultShareEnvironment, shareBoardImage } from '../../board/share/shareBoardImage';
import { MOVE_SOUND_URLS, MOVE_SOUND_VOLUME, type MoveKind } from '../../board/feedback/moveFeedback';
import { checkBoardImage, checkPieceImage, type ImageReport } from './conformance';

const params = new URLSearchParams(location.search);
const scene = params.get('scene') ?? 'skins';
if (params.get('mode') === 'dark') setBoardThemeModeOverride('dark');
// The check flash goes off after CHECK_FLASH_MS; the marks scene keeps it on, so that a busy machine
// still finds it and photographs it.
if (scene === 'marks') {
  const setTimer = window.setTimeout.bind(window);
  window.setTimeout = ((handler: TimerHandler, ms?: number, ...args: unknown[]) =>
    ms === CHECK_FLASH_MS ? 0 : setTimer(handler, ms, ...args)) as typeof window.setTimeout;
}

declare global {
  interface Window {
    __demoReady?: boolean;
    __events?: unknown[];
    __checkSkins?: () => Promise<{ boards: ImageReport[]; pieces: ImageReport[] }>;
    __makePicture?: () => Promise<{ width: number; height: number; pad: number; pieceSamples: number[]; dataUrl: string }>;
    __playSounds?: () => Promise<Record<string, string>>;
  }
}
window.__events = [];

const sq = (col: number, row: number): Coord => ({ col, row });

function Framed({ caption, board, piece, children }: { caption: string; board: string; piece: string; children: ReactNode }) {
  return (
    <div>
      <SkinOverrideContext.Provider value={{ boardSkin: board, pieceSkin: piece }}>{children}</SkinOverrideContext.Provider>
      <div className="cap">{caption}</div>
    </div>
  );
}

const MIDGAME = boardFromFen('r1bakab1r/9/1cn3nc1/p1p1p1p1p/9/2P6/P3P1P1P/1C2C1N2/9/RNBAKAB1R b - - 0 3');
const lastMove: GameMove = { side: 'red', notation: 'P2-5', piece: { type: 'P', side: 'red' }, from: sq(7, 2), to: sq(4, 2) };

function SkinsScene() {
  const combos: [string, string, boolean, boolean][] = [
    ['pc-board-2', 'pc-piece-10', false, false],
    ['pc-board-1', 'pc-piece-1', true, false],
    ['pc-board-12', 'pc-piece-13', false, true],
    ['pc-board-17', 'pc-piece-17', true, true],
    ['engraved-wood', 'engraved-wood', false, false],
    ['shark-dark-wood', 'shark-dark-wood', true, false],
    ['pc-board-31', 'pc-piece-4', false, false],
    ['pc-board-34', 'pc-piece-19', false, false],
  ];
  return (
    <div className="grid">
      {combos.map(([b, p, flipped, mirrored]) => (
        <Framed key={b} board={b} piece={p} caption={`${b} / ${p}${flipped ? ' flipped' : ''}${mirrored ? ' mirrored' : ''}`}>
          <XiangqiBoard board={MIDGAME} size={300} flipped={flipped} mirrored={mirrored} lastMove={lastMove} />
        </Framed>
      ))}
    </div>
  );
}

function MarksScene() {
  const checkBoard = boardFromFen('3k5/4a4/4R4/9/9/9/9/9/9/4K4 b');
  const sketches = [
    { from: sq(1, 0), to: sq(2, 2) },
    { from: sq(2, 2), to: sq(4, 3) },
    { from: sq(7, 0), to: sq(7, 4) },
  ];
  return (
    <div className="grid">
      <Framed board="pc-board-2" piece="pc-piece-10" caption="selection, targets, captures, marks, last move">
        <XiangqiBoard
          board={MIDGAME}
          size={360}
          lastMove={lastMove}
          selectedSquare={sq(1, 2)}
          legalTargetSquares={[sq(1, 3), sq(1, 4), sq(1, 5), sq(1, 6), sq(1, 9), sq(0, 2), sq(2, 2), sq(3, 2)]}
          threatMarkedSquares={[sq(4, 6), sq(6, 7)]}
        />
      </Framed>
      <Framed board="pc-board-9" piece="pc-piece-2" caption="choice arrows (two on one move, labels, studied), flipped">
        <XiangqiBoard
          board={initialBoard()}
          size={360}
          flipped
          choiceArrows={[
            { move: { from: sq(7, 2), to: sq(4, 2) }, label: 'A' },
            { move: { from: sq(7, 2), to: sq(4, 2) }, label: 'B', studied: true },
            { move: { from: sq(1, 0), to: sq(2, 2) }, label: 'Cách 2' },
            { move: { from: sq(2, 3), to: sq(2, 4) }, color: '#c4352b' },
          ]}
          onChoicePress={() => undefined}
        />
      </Framed>
      <Framed board="pc-board-26" piece="shark-light-wood" caption="sketches 1-3 with a preview continuing 3, mirrored">
        <XiangqiBoard
          board={initialBoard()}
          size={360}
          mirrored
          userSketches={sketches}
          sketchPreview={{ from: sq(7, 4), to: sq(5, 5) }}
          threatMarkedSquares={[sq(4, 0)]}
        />
      </Framed>
      <Framed board="pc-board-4" piece="pc-piece-5" caption="check flash: ring and banner">
        <XiangqiBoard board={checkBoard} size={360} checkKingSquare={sq(3, 9)} />
      </Framed>
      <Framed board="pc-board-1" piece="pc-piece-7" caption="victory overlay">
        <XiangqiBoard board={checkBoard} size={360} victoryWinner="red" />
      </Framed>
    </div>
  );
}

function InteractiveScene() {
  const sketches = useBoardSketches('k');
  const marks = useBoardMarks('k');
  const [clicks, setClicks] = useState<Coord[]>([]);
  const flipped = params.get('flipped') === '1';
  const mirrored = params.get('mirrored') === '1';
  return (
    <div className="grid">
      <div data-testid="sketch-board">
        <XiangqiBoard
          board={initialBoard()}
          size={450}
          flipped={flipped}
          mirrored={mirrored}
          userSketches={sketches.sketches}
          sketchPreview={sketches.preview}
          onSketchPreview={sketches.setPreview}
          onSketchCommit={sketches.commitStroke}
          onSketchRemove={sketches.removeSketchAt}
          onSketchClearAll={() => {
            sketches.clearSketches();
            marks.clearMarks();
          }}
          threatMarkedSquares={marks.marks}
          onSquarePress={(c) => {
            window.__events!.push({ kind: 'sketch-square', ...c });
            marks.toggleMark(c);
          }}
        />
        <div className="cap" data-testid="sketch-state">
          {JSON.stringify({ sketches: sketches.sketches, marks: marks.marks })}
        </div>
      </div>
      <div data-testid="click-board">
        <XiangqiBoard
          board={initialBoard()}
          size={360}
          flipped={flipped}
          mirrored={mirrored}
          interactive
          onSquarePress={(c) => {
            window.__events!.push({ kind: 'click-square', ...c });
            setClicks((l) => [...l, c]);
          }}
        />
        <div className="cap">{JSON.stringify(clicks)}</div>
      </div>
    </div>
  );
}

function ShareScene() {
  const cardRef = useRef<HTMLDivElement | null>(null);
  const [ready, setReady] = useState(false);
  window.__makePicture = async () => {
    let png: Blob | null = null;
    const result = await shareBoardImage(
      cardRef,
      { title: 'Board picture' },
      {
        render: defaultShareEnvironment.render,
        canShareFile: () => false,
        shareFile: async () => undefined,
        inHost: () => false,
        hostSave: async () => '',
        download: (blob) => {
          png = blob;
        },
        devicePixelRatio: () => 1,
      },
    );
    if (result !== 'saved' || !png) throw new Error(`picture: ${result}`);
    const bitmap = await createImageBitmap(png);
    const canvas = document.createElement('canvas');
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    const ctx = canvas.getContext('2d')!;
    ctx.drawImage(bitmap, 0, 0);
    // sample the centre of each piece of the back ranks, inside the card's padding, at scale 2
    const pad = parseFloat(getComputedStyle(cardRef.current!).paddingLeft);
    const cell = 300 / 9;
    const samples: number[] = [];
    for (const [col, row] of [[4, 0], [0, 0], [4, 9], [8, 9]]) {
      const x = Math.round((pad + cell / 2 + col * cell) * 2);
      const y = Math.round((pad + cell / 2 + (9 - row) * cell) * 2);
      const d = ctx.getImageData(x - 3, y - 3, 7, 7).data;
      let dark = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] < 240 || d[i] > 150 && d[i + 1] < 90) dark++;
      samples.push(dark);
    }
    return { width: bitmap.width, height: bitmap.height, pad, pieceSamples: samples, dataUrl: canvas.toDataURL('image/png') };
  };
  return (
    <div className="grid">
      <SkinOverrideContext.Provider value={{ boardSkin: 'pc-board-3', pieceSkin: 'pc-piece-1' }}>
        <BoardShareCard
          cardRef={cardRef}
          style={{ position: 'relative', opacity: 1 }}
          onReady={() => setReady(true)}
          board={<XiangqiBoard board={initialBoard()} size={300} lastMove={lastMove} />}
        />
      </SkinOverrideContext.Provider>
      <div className="cap" data-testid="card-ready">{String(ready)}</div>
    </div>
  );
}

window.__checkSkins = async () => {
  const boards: ImageReport[] = [];
  for (const skin of BOARD_SKINS) boards.push(await checkBoardImage(skin.id, boardSkinSource(skin).uri));
  const pieces: ImageReport[] = [];
  for (const skin of PIECE_SKINS) {
    for (const side of ['red', 'black'] as const) {
      for (const type of ['Tg', 'S', 'T', 'M', 'X', 'P', 'C'] as const) {
        pieces.push(await checkPieceImage(`${skin.id}/${side}/${type}`, pieceSkinSource(type, side, skin).uri));
      }
    }
  }
  return { boards, pieces };
};

/** Plays each move sound to its end; reports "ended <duration>" or what stopped it. */
window.__playSounds = async () => {
  const out: Record<string, string> = {};
  for (const kind of Object.keys(MOVE_SOUND_URLS) as MoveKind[]) {
    const audio = new Audio(MOVE_SOUND_URLS[kind]);
    audio.volume = MOVE_SOUND_VOLUME;
    out[kind] = await new Promise<string>((resolve) => {
      const timer = setTimeout(() => resolve(`timeout (ready state ${audio.readyState})`), 5000);
      const end = (text: string) => {
        clearTimeout(timer);
        resolve(text);
      };
      audio.addEventListener('ended', () => end(`ended ${audio.duration.toFixed(3)}`));
      audio.addEventListener('error', () => end(`error ${audio.error?.code} ${audio.error?.message ?? ''}`));
      audio.play().catch((e: unknown) => end(`refused ${(e as Error).name}`));
    });
  }
  return out;
};

const scenes: Record<string, () => ReactNode> = {
  skins: SkinsScene,
  marks: MarksScene,
  interactive: InteractiveScene,
  share: ShareScene,
  none: () => null,
};

const Scene = scenes[scene] ?? SkinsScene;
let committed: () => void;
const sceneCommitted = new Promise<void>((resolve) => (committed = resolve));
/** Runs its effect once the scene beside it is in the page. */
function Committed() {
  useEffect(() => committed(), []);
  return null;
}
createRoot(document.getElementById('root')!).render(
  <>
    <Scene />
    <Committed />
  </>,
);

/** Marks the page ready once the scene is drawn and every image on it has loaded. */
async function markReady() {
  await sceneCommitted;
  const imgs = Array.from(document.images);
  await Promise.all(imgs.map((img) => (img.complete ? undefined : img.decode().catch(() => undefined))));
  window.__demoReady = true;
}
void markReady();
