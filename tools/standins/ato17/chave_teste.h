// The test key of this stand-in: it signs the EAD line of every file it writes. A key for tests
// only, published with its public half (chave_teste_publica.pem) so that tests verify the
// signature; a real converter signs with the key of its maker.
#pragma once

static const char kChaveTestePrivada[] = R"PEM(
-----BEGIN RSA PRIVATE KEY-----
MIICXgIBAAKBgQCxtScNaVSvDKyWFt50hmLZ5UqPLW8JGghC+8LdXbLZ78tjs89F
tejZJZWLiOVW5HsWRGJIVJS2e3TFCNtE/vsqtDH7A2SQVJ7F1gMNL9t9gNTypbmm
zj2XY9KG8GAizEBortIXC6/T6SYp6TBqHhXUdspVrO6a1I7Fa0Yvf/oBBQIDAQAB
AoGBAKNh5/u+oasnPe3oLLJ5c5zd4MTugq2dj4b2LVyU7wDMJPUPtjtjWid7FJjr
Td+rxTbdvHa/vNJhgyQ8VkyDGavLAOlQ5qu4zNl2m8YbdnGijBwHcqTLEAldXFb7
g96zepi16h7jyBAUwTF0eQ4NoCFrM9Kp64YqpzWzO5iTY16BAkEA3IX4W7OZn4P0
4M9shz5u4m5o7MOnPB0zw6mFJTNUYSj56o8F5u8jicFc+3GpbWDGhZi/+3mClb51
q3UyNnI6cQJBAM5L3ILdHzDtBdkCuxAtT+iD/vILGKOnLlUuQ/I72IHo8VxEisZ0
E8v54sSxNKaevpRjhAuWjpQweYMOAoAb8dUCQQDATjgByAI8v/cJIPl0izZpUX1A
k3JAEvs0Mp2Ajl2UCQa/zI+KDprAI5ZxU3I7hvw4PreUlicRbLDyn1X1cvGRAkEA
o4PJ0whFstgMbIgXkaj4z4ngSCW3b/ARb37uaFA7Oi1TMhk6DjbvghwdPF5hJzho
QuHmRfEeLiOGDPTL0pNTyQJAHd7R+yQbwpO3BTgUEr476cKGO1z2aOJSP28/90Y9
Gsqokw4RS+p6EhwprS01Uzgtf07y1Mv9+colIdI+OjTC6g==
-----END RSA PRIVATE KEY-----
)PEM";
