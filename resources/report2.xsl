<?xml version="1.0" encoding="UTF-8"?>
<!--
  Report gemäß Schnittstellenformat (resource 144): a data set (root Datenaustausch) as an HTML
  page laid out like the exchange format: every header field with its label, the assessment,
  and for each sampling its fields and the list of its measured values.

  Parameters:
    p_InitDaten      root element of the reference data (a node-set); code texts come from there.
                     Without it every code text stays empty.
    p_Dateiname      file name of the data set, shown in the "Datei:" line.
    p_Seitenumbruch  1: each sampling after the first starts on a new printed page.
    p_Debug          any value other than 1 switches off the browser's context menu on the page.

  Code texts: the Text of the first entry (in document order) whose Code equals the code, in a
  list of that name anywhere in the reference data. The lookups go through the program's
  function app:code-text($v_Referenz, list, code), which indexes each list once per transform
  (the same texts as an xsl:key on "List/*" by @Code, without switching the context to the
  reference data for every row). $v_Referenz is one node: the reference data's root, or
  without reference data the data set's own root, whose document holds no lists and so
  yields empty texts.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
  xmlns:app="urn:tivor:app" exclude-result-prefixes="app">

  <xsl:output method="html" encoding="UTF-8" indent="no"
    doctype-public="-//W3C//DTD HTML 4.01//EN"
    doctype-system="http://www.w3.org/TR/html4/strict.dtd"/>

  <xsl:param name="p_InitDaten" select="/.."/>
  <xsl:param name="p_Dateiname" select="''"/>
  <xsl:param name="p_Seitenumbruch" select="'0'"/>
  <xsl:param name="p_Debug" select="1"/>


  <!-- Where the lookups run: always exactly one node. -->
  <xsl:variable name="v_Referenz" select="$p_InitDaten[1] | (/)[not($p_InitDaten)]"/>

  <xsl:variable name="v_Kopf" select="/*/Kopf[1]"/>
  <xsl:variable name="v_ObjArt" select="string($v_Kopf/@Art_des_ueberwachten_Objekts)"/>

  <!-- The text of a code in a reference list; nothing when the list has no such entry. -->
  <xsl:template name="t_CodeText">
    <xsl:param name="p_Liste"/>
    <xsl:param name="p_Code"/>
    <xsl:value-of select="app:code-text($v_Referenz, $p_Liste, $p_Code)"/>
  </xsl:template>

  <!-- An identifier of 13 characters as 4/4/5, any other value as stored. -->
  <xsl:template name="t_Kennzahl">
    <xsl:param name="p_Wert"/>
    <xsl:choose>
      <xsl:when test="string-length($p_Wert) = 13">
        <xsl:value-of select="concat(substring($p_Wert, 1, 4), '/', substring($p_Wert, 5, 4), '/', substring($p_Wert, 9, 5))"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="$p_Wert"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- One label row of a two-column table. -->
  <xsl:template name="t_Zeile">
    <xsl:param name="p_Label"/>
    <xsl:param name="p_Wert"/>
    <tr>
      <th class="label"><xsl:value-of select="$p_Label"/></th>
      <td class="wert"><xsl:value-of select="$p_Wert"/></td>
    </tr>
  </xsl:template>

  <xsl:template match="/">
    <html>
      <head>
        <title>
          <xsl:choose>
            <xsl:when test="$v_ObjArt = '' or starts-with($v_ObjArt, '#')">
              <xsl:call-template name="t_Kennzahl">
                <xsl:with-param name="p_Wert" select="string($v_Kopf/@Uebergeordnete_Objektkennzahl)"/>
              </xsl:call-template>
            </xsl:when>
            <xsl:otherwise>
              <xsl:value-of select="$v_ObjArt"/>
            </xsl:otherwise>
          </xsl:choose>
          <xsl:text>:&#160;&#160;&#160;</xsl:text>
          <xsl:value-of select="$v_Kopf/@Bezeichnung"/>
        </title>
        <style type="text/css">
body { font-family: Arial, "Liberation Sans", Helvetica, "DejaVu Sans Condensed", sans-serif; font-size: 9pt; }
table { width: 165mm; border: 1pt solid #C0C0C0; border-collapse: collapse; }
th, td { border: 1pt solid #C0C0C0; padding: 0 4px; text-align: left; vertical-align: top; }
th { font-weight: bold; background-color: #E0FFFF; }
td { background-color: #F0FFFF; }
tr { page-break-inside: avoid; }
thead { display: table-header-group; }
.titel { font-size: 12pt; font-weight: bold; }
.datei { font-size: 8pt; }
.lfd { font-weight: bold; margin-bottom: 2pt; }
.mitte { text-align: center; }
.rechts { text-align: right; }
table.werte td:nth-child(1) { text-align: right; }
table.werte td:nth-child(2) { white-space: nowrap; }
table.werte td:nth-child(5) { text-align: center; }
table.werte td:nth-child(6) { text-align: right; }
table.werte td.lang { overflow-wrap: anywhere; }
p { margin: 10pt 0 0 0; padding: 0; }
table.beurteilung, table.werte { margin-top: 8pt; }
table.kopf td, table.beurteilung td, table.probenahme td, .datei { overflow-wrap: anywhere; }
div.probenahmestelle { break-inside: avoid; page-break-inside: avoid; }
div.platz { height: 60pt; }
table.werte { margin-top: -52pt; }
table.werte td:nth-child(3), table.werte td:nth-child(4) { overflow-wrap: anywhere; }
        </style>
      </head>
      <body>
        <xsl:if test="$p_Debug != 1">
          <xsl:attribute name="oncontextmenu">return false</xsl:attribute>
        </xsl:if>

        <span class="titel">Anlagenüberwachung - Analysenergebnisse</span>
        <br/>
        <br/>
        <div class="datei">
          <b>Datei:&#160;</b>
          <xsl:value-of select="$p_Dateiname"/>
        </div>
        <br/>

        <xsl:call-template name="t_Kopftabelle"/>
        <xsl:call-template name="t_Beurteilung"/>

        <xsl:for-each select="/*/P">
          <xsl:call-template name="t_Probenahme">
            <xsl:with-param name="p_Nr" select="position()"/>
          </xsl:call-template>
        </xsl:for-each>
      </body>
    </html>
  </xsl:template>

  <xsl:template name="t_Kopftabelle">
    <table class="kopf">
      <colgroup>
        <col style="width:65mm"/>
        <col/>
      </colgroup>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Schnittstellenversion:</xsl:with-param>
        <xsl:with-param name="p_Wert">
          <xsl:choose>
            <xsl:when test="string($v_Kopf/@Schnittstellenversion) != ''">
              <xsl:value-of select="$v_Kopf/@Schnittstellenversion"/>
            </xsl:when>
            <xsl:otherwise>2.0</xsl:otherwise>
          </xsl:choose>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Datum des ersten Speicherns:</xsl:with-param>
        <xsl:with-param name="p_Wert" select="string($v_Kopf/@Datum_des_ersten_Speicherns)"/>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Überwachungsdatum:</xsl:with-param>
        <xsl:with-param name="p_Wert" select="string($v_Kopf/@Ueberwachungsdatum)"/>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Art der Überwachung:</xsl:with-param>
        <xsl:with-param name="p_Wert">
          <xsl:call-template name="t_CodeText">
            <xsl:with-param name="p_Liste" select="'UeArt'"/>
            <xsl:with-param name="p_Code" select="string($v_Kopf/@Art_der_Ueberwachung)"/>
          </xsl:call-template>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Anlass der Untersuchung:</xsl:with-param>
        <xsl:with-param name="p_Wert">
          <xsl:call-template name="t_CodeText">
            <xsl:with-param name="p_Liste" select="'UeAnlass'"/>
            <xsl:with-param name="p_Code" select="string($v_Kopf/@Anlass_der_Untersuchung)"/>
          </xsl:call-template>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Name Betreiber / Träger / Unternehmen:</xsl:with-param>
        <xsl:with-param name="p_Wert" select="string($v_Kopf/@Name_Betreiber_Traeger_Unternehmen)"/>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Absender:</xsl:with-param>
        <xsl:with-param name="p_Wert" select="string($v_Kopf/@Absender)"/>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Labor-ID:</xsl:with-param>
        <xsl:with-param name="p_Wert" select="string($v_Kopf/@Labor)"/>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Laborname:</xsl:with-param>
        <xsl:with-param name="p_Wert">
          <xsl:call-template name="t_CodeText">
            <xsl:with-param name="p_Liste" select="'Labor'"/>
            <xsl:with-param name="p_Code" select="string($v_Kopf/@Labor)"/>
          </xsl:call-template>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Empfänger:</xsl:with-param>
        <xsl:with-param name="p_Wert" select="string($v_Kopf/@Empfaenger)"/>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Betreff:</xsl:with-param>
        <xsl:with-param name="p_Wert" select="string($v_Kopf/@Betreff)"/>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Art der Anlage / Messnetz:</xsl:with-param>
        <xsl:with-param name="p_Wert">
          <xsl:call-template name="t_CodeText">
            <xsl:with-param name="p_Liste" select="'ObjArt'"/>
            <xsl:with-param name="p_Code" select="$v_ObjArt"/>
          </xsl:call-template>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Kennzahl der Anlage / Messnetz:</xsl:with-param>
        <xsl:with-param name="p_Wert">
          <xsl:call-template name="t_Kennzahl">
            <xsl:with-param name="p_Wert" select="string($v_Kopf/@Uebergeordnete_Objektkennzahl)"/>
          </xsl:call-template>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Name der Anlage / Messnetz:</xsl:with-param>
        <xsl:with-param name="p_Wert" select="string($v_Kopf/@Bezeichnung)"/>
      </xsl:call-template>
    </table>
  </xsl:template>

  <!-- The assessment whenever the data set has one, also when all its lines are empty. -->
  <xsl:template name="t_Beurteilung">
    <xsl:for-each select="/*/Beurteilung[1]">
      <table class="beurteilung">
        <colgroup>
          <col style="width:65mm"/>
          <col/>
        </colgroup>
        <tr>
          <th class="label">Beurteilung des Gesamtbefundes:</th>
          <td class="wert">
            <xsl:for-each select="*">
              <xsl:value-of select="@Text"/>
              <br/>
            </xsl:for-each>
          </td>
        </tr>
      </table>
    </xsl:for-each>
  </xsl:template>

  <!-- One sampling (context: its P element). -->
  <xsl:template name="t_Probenahme">
    <xsl:param name="p_Nr"/>

    <!-- The page-break paragraph, the heading and the sampling's table as one block that a
         page break avoids, with room below it for the values heading and the first rows:
         the block moves to the next page rather than leave its heading or the values heading
         without rows at the end of a page. The values table is drawn over that room. -->
    <div class="probenahmestelle">
    <xsl:choose>
      <xsl:when test="$p_Seitenumbruch = 1 and $p_Nr &gt; 1">
        <p style="page-break-before:always"></p>
      </xsl:when>
      <xsl:otherwise>
        <p></p>
      </xsl:otherwise>
    </xsl:choose>

    <div class="lfd">Lfd. Nr. der Probenahmestelle:&#160;<xsl:value-of select="$p_Nr"/></div>

    <table class="probenahme">
      <colgroup>
        <col style="width:65mm"/>
        <col/>
      </colgroup>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Proben-ID des Labors:</xsl:with-param>
        <xsl:with-param name="p_Wert">
          <xsl:choose>
            <xsl:when test="string(@Proben_ID_des_Labors) != ''">
              <xsl:value-of select="@Proben_ID_des_Labors"/>
            </xsl:when>
            <xsl:otherwise>nicht bekannt</xsl:otherwise>
          </xsl:choose>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Medium:</xsl:with-param>
        <xsl:with-param name="p_Wert">
          <xsl:call-template name="t_CodeText">
            <xsl:with-param name="p_Liste" select="'Medium'"/>
            <xsl:with-param name="p_Code" select="string(@Medium)"/>
          </xsl:call-template>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Probenahme-Datum:</xsl:with-param>
        <xsl:with-param name="p_Wert" select="string(@Probenahme_Datum)"/>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Probenahme-Uhrzeit:</xsl:with-param>
        <xsl:with-param name="p_Wert" select="string(@Probenahme_Uhrzeit)"/>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Probengewinnung:</xsl:with-param>
        <xsl:with-param name="p_Wert">
          <xsl:call-template name="t_CodeText">
            <xsl:with-param name="p_Liste" select="'Probengewinnung'"/>
            <xsl:with-param name="p_Code" select="string(@Probengewinnung)"/>
          </xsl:call-template>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Mess- und Probenahmestelle:</xsl:with-param>
        <xsl:with-param name="p_Wert">
          <xsl:call-template name="t_Kennzahl">
            <xsl:with-param name="p_Wert" select="string(@Mess_und_Probenahmestelle)"/>
          </xsl:call-template>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Name der Mess- und Probenahmestelle:</xsl:with-param>
        <xsl:with-param name="p_Wert" select="string(@Name_der_Mess_und_Probenahmestelle)"/>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Name der Wassergewinnungsanlage:</xsl:with-param>
        <xsl:with-param name="p_Wert" select="string(@Name_der_Wassergewinnungsanlage)"/>
      </xsl:call-template>
      <xsl:call-template name="t_Zeile">
        <xsl:with-param name="p_Label">Bemerkung:</xsl:with-param>
        <xsl:with-param name="p_Wert" select="string(@Bemerkung)"/>
      </xsl:call-template>
    </table>
      <div class="platz"></div>
    </div>

    <table class="werte">
      <thead>
        <tr>
          <th>Lfd. Nr.</th>
          <th colspan="2">Parameter</th>
          <th>Probenvorbehandlung</th>
          <th class="mitte">Sonder-zeichen</th>
          <th class="rechts">Messwert / Unterschlüssel</th>
        </tr>
      </thead>
      <tbody>
        <!-- One row per value. The rows are many, so they carry no attributes: alignment
             comes from the style sheet of the page by column position. -->
        <xsl:for-each select="W">
          <tr>
            <td><xsl:value-of select="position()"/></td>
            <td><xsl:value-of select="@Parameter"/></td>
            <td><xsl:value-of select="app:code-text($v_Referenz, 'Parameter', @Parameter)"/></td>
            <td><xsl:value-of select="app:code-text($v_Referenz, 'Probenvorbehandlung', @Probenvorbehandlung)"/></td>
            <td><xsl:value-of select="@Sonderzeichen"/></td>
            <!-- A value longer than a valid one (ten characters) may wrap anywhere, so it
                 cannot push the table past the page; only such a row carries the class. -->
            <td>
              <xsl:if test="string-length(@Messwert) &gt; 10"><xsl:attribute name="class">lang</xsl:attribute></xsl:if>
              <xsl:value-of select="@Messwert"/>
            </td>
          </tr>
        </xsl:for-each>
      </tbody>
    </table>
  </xsl:template>

</xsl:stylesheet>
