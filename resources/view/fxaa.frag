// FXAA 3.11's quality path over the tone-mapped image.

uniform sampler2D uSrc;   // unit 0
uniform vec2 uTexel;      // one texel of the image

in vec2 vUV;

LOC(0) out vec4 o0;

float luma(vec3 c)
{
    return dot(c, vec3(0.299, 0.587, 0.114));
}

float lumaAt(vec2 uv)
{
    return luma(texture(uSrc, uv).rgb);
}

void main()
{
    vec2 t = uTexel;
    vec2 uv = vUV;
    vec4 centre = texture(uSrc, uv);
    float lM = luma(centre.rgb);
    float lN = lumaAt(uv + vec2(0.0, -t.y));
    float lS = lumaAt(uv + vec2(0.0, t.y));
    float lW = lumaAt(uv + vec2(-t.x, 0.0));
    float lE = lumaAt(uv + vec2(t.x, 0.0));
    float hi = max(lM, max(max(lN, lS), max(lW, lE)));
    float lo = min(lM, min(min(lN, lS), min(lW, lE)));
    float range = hi - lo;
    if (range < max(0.0312, 0.125 * hi))
    {
        o0 = centre;
        return;
    }

    float lNW = lumaAt(uv + vec2(-t.x, -t.y));
    float lSE = lumaAt(uv + vec2(t.x, t.y));
    float lNE = lumaAt(uv + vec2(t.x, -t.y));
    float lSW = lumaAt(uv + vec2(-t.x, t.y));
    float edgeH = abs(-2.0 * lW + lNW + lSW) + 2.0 * abs(-2.0 * lM + lN + lS) + abs(-2.0 * lE + lNE + lSE);
    float edgeV = abs(-2.0 * lN + lNW + lNE) + 2.0 * abs(-2.0 * lM + lW + lE) + abs(-2.0 * lS + lSW + lSE);
    bool horizontal = edgeH >= edgeV; // steps go across it in y

    float sub = clamp(abs((2.0 * (lN + lS + lW + lE) + lNW + lSW + lNE + lSE) / 12.0 - lM) / range, 0.0, 1.0);
    sub = (3.0 - 2.0 * sub) * sub * sub;
    sub = sub * sub * 0.75;

    float l1 = horizontal ? lN : lW;
    float l2 = horizontal ? lS : lE;
    float g1 = l1 - lM;
    float g2 = l2 - lM;
    bool towardOne = abs(g1) >= abs(g2);
    float grad = 0.25 * max(abs(g1), abs(g2));
    vec2 across = horizontal ? vec2(0.0, t.y) : vec2(t.x, 0.0);
    if (towardOne)
        across = -across;
    float lEdge = 0.5 * (lM + (towardOne ? l1 : l2));

    vec2 along = horizontal ? vec2(t.x, 0.0) : vec2(0.0, t.y);
    vec2 start = uv + 0.5 * across;
    vec2 posN = start - along;
    vec2 posP = start + along;
    float dN = lumaAt(posN) - lEdge;
    float dP = lumaAt(posP) - lEdge;
    bool doneN = abs(dN) >= grad;
    bool doneP = abs(dP) >= grad;
    float steps[7] = float[7](1.5, 2.0, 2.0, 2.0, 2.0, 4.0, 8.0);
    for (int i = 0; i < 7; ++i)
    {
        if (doneN && doneP)
            break;
        if (!doneN)
        {
            posN -= along * steps[i];
            dN = lumaAt(posN) - lEdge;
            doneN = abs(dN) >= grad;
        }
        if (!doneP)
        {
            posP += along * steps[i];
            dP = lumaAt(posP) - lEdge;
            doneP = abs(dP) >= grad;
        }
    }

    float distN = horizontal ? uv.x - posN.x : uv.y - posN.y;
    float distP = horizontal ? posP.x - uv.x : posP.y - uv.y;
    float d = min(distN, distP);
    float span = distN + distP;
    bool lowSide = lM - lEdge < 0.0;
    bool good = distN < distP ? ((dN < 0.0) != lowSide) : ((dP < 0.0) != lowSide);
    float off = max(good ? 0.5 - d / span : 0.0, sub);

    o0 = vec4(texture(uSrc, uv + across * off).rgb, 1.0);
}
