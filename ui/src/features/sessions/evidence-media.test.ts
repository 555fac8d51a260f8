import { citedMedia, citesMedia } from './evidence-media';

describe('cited media', () => {
  it.each<[string, string, { name: string; path: string; caption: string }[]]>([
    ['nothing', '_No media attached._', []],
    [
      'host entries with and without a caption',
      '- [Electronics / Wiring] PCB top (pcb-top.png)\n  - Caption: before rework\n  - Path: /v/media/pcb-top.png\n' +
        '- [Other] scope.png (scope.png)\n  - Path: /v/media/scope.png',
      [
        { name: 'PCB top', path: '/v/media/pcb-top.png', caption: 'before rework' },
        { name: 'scope.png', path: '/v/media/scope.png', caption: '' },
      ],
    ],
    [
      'page lines, with a caption after the dash',
      '- [Front](/v/media/a.png) \u2014 side view\r\n- [b.stl](/v/media/b.stl)',
      [
        { name: 'Front', path: '/v/media/a.png', caption: 'side view' },
        { name: 'b.stl', path: '/v/media/b.stl', caption: '' },
      ],
    ],
    ['a host entry without its path line cites nothing', '- [Other] x (x.png)\nsee the photos folder', []],
    ['an unindented path line belongs to no entry', '- [Other] x (x.png)\n- Path: /v/x.png', []],
  ])('%s', (_, evidence, expected) => expect(citedMedia(evidence)).toEqual(expected));

  it('matches a path exactly', () => {
    const evidence = '- [A](/v/media/a.png)';
    expect(citesMedia(evidence, '/v/media/a.png')).toBe(true);
    expect(citesMedia(evidence, '/v/media/a.png.bak')).toBe(false);
  });
});
