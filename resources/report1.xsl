<?xml version="1.0" encoding="UTF-8"?>
<!--
  Report 1 (resource 145): a data set (root Datenaustausch) as an HTML page for viewing and
  printing. Header table, assessment, and for each sampling its table and the table of its
  measured values, aligned on the decimal comma.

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

  Measured values are split at their first "." or "," by the program's function
  app:split-number(value, 1 | 2), so that a column of values lines up on the decimal comma.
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
              <xsl:value-of select="$v_Kopf/@Uebergeordnete_Objektkennzahl"/>
            </xsl:otherwise>
          </xsl:choose>
          <xsl:text>:&#160;&#160;&#160;</xsl:text>
          <xsl:value-of select="$v_Kopf/@Bezeichnung"/>
        </title>
        <style type="text/css">
body { font-family: Arial, "Liberation Sans", Helvetica, "DejaVu Sans Condensed", sans-serif; font-size: 9pt; }
table { width: 165mm; border: 1pt solid #C0C0C0; border-collapse: collapse; }
th, td { border: 1pt solid #C0C0C0; padding: 0 4px; text-align: left; vertical-align: top; background-color: #DCDCDC; }
th { font-weight: bold; }
th.label { white-space: nowrap; font-weight: normal; }
tr { page-break-inside: avoid; }
thead { display: table-header-group; }
.titel { font-size: 12pt; font-weight: bold; }
.datei { font-size: 8pt; }
.lfd { font-weight: bold; margin-bottom: 2pt; }
table.werte tbody tr:nth-child(odd) td { background-color: #FFFFFF; }
table.werte tbody tr:nth-child(even) td { background-color: #F5F5F5; }
table.werte td:nth-child(1) { text-align: right; }
table.werte td:nth-child(2) { font-size: 8pt; white-space: nowrap; }
table.werte td:nth-child(4) { text-align: center; }
table.werte td:nth-child(5) { text-align: right; white-space: nowrap; border-right-style: none; padding-right: 0; }
table.werte td:nth-child(6) { text-align: left; white-space: nowrap; border-left-style: none; padding-left: 0; }
table.werte td:nth-child(7) { white-space: nowrap; }
table.werte td.lang { white-space: normal; overflow-wrap: anywhere; }
p { margin: 10pt 0 0 0; padding: 0; }
table.beurteilung, table.werte { margin-top: 8pt; }
table.kopf td, table.beurteilung td, table.probenahme td, .datei { overflow-wrap: anywhere; }
div.probenahmestelle { break-inside: avoid; page-break-inside: avoid; }
div.platz { height: 60pt; }
table.werte { margin-top: -52pt; }
table.werte td:nth-child(3), table.werte td:nth-child(8) { overflow-wrap: anywhere; }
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
        <col style="width:50mm"/>
        <col/>
        <col/>
        <col/>
      </colgroup>
      <tr>
        <th class="label">Betreiber/Träger/Unternehmen:</th>
        <td colspan="3"><xsl:value-of select="$v_Kopf/@Name_Betreiber_Traeger_Unternehmen"/></td>
      </tr>
      <tr>
        <th class="label">Name der Anlage:</th>
        <td colspan="3"><xsl:value-of select="$v_Kopf/@Bezeichnung"/></td>
      </tr>
      <tr>
        <th class="label">Kennzahl der Anlage:</th>
        <td>
          <xsl:call-template name="t_Kennzahl">
            <xsl:with-param name="p_Wert" select="string($v_Kopf/@Uebergeordnete_Objektkennzahl)"/>
          </xsl:call-template>
        </td>
        <th class="label">Art der Anlage:</th>
        <td>
          <xsl:call-template name="t_CodeText">
            <xsl:with-param name="p_Liste" select="'ObjArt'"/>
            <xsl:with-param name="p_Code" select="$v_ObjArt"/>
          </xsl:call-template>
        </td>
      </tr>
      <tr>
        <th class="label">Laborname:</th>
        <td colspan="3">
          <xsl:call-template name="t_CodeText">
            <xsl:with-param name="p_Liste" select="'Labor'"/>
            <xsl:with-param name="p_Code" select="string($v_Kopf/@Labor)"/>
          </xsl:call-template>
        </td>
      </tr>
      <tr>
        <th class="label">Anlass der Untersuchung:</th>
        <td colspan="3">
          <xsl:call-template name="t_CodeText">
            <xsl:with-param name="p_Liste" select="'UeAnlass'"/>
            <xsl:with-param name="p_Code" select="string($v_Kopf/@Anlass_der_Untersuchung)"/>
          </xsl:call-template>
        </td>
      </tr>
      <tr>
        <th class="label">Überwachungsdatum:</th>
        <td><xsl:value-of select="$v_Kopf/@Ueberwachungsdatum"/></td>
        <th class="label">Anzahl Probenahmestellen:</th>
        <td><xsl:value-of select="count(/*/P)"/></td>
      </tr>
    </table>
  </xsl:template>

  <!-- The assessment only when one of its lines has text. -->
  <xsl:template name="t_Beurteilung">
    <xsl:variable name="v_Zeilen" select="/*/Beurteilung[1]/*"/>
    <xsl:if test="$v_Zeilen[string(@Text) != '']">
      <table class="beurteilung">
        <tr>
          <th>Beurteilung des Gesamtbefundes:</th>
        </tr>
        <tr>
          <td>
            <xsl:for-each select="$v_Zeilen">
              <xsl:value-of select="@Text"/>
              <br/>
            </xsl:for-each>
          </td>
        </tr>
      </table>
    </xsl:if>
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
        <col style="width:40mm"/>
        <col/>
        <col/>
        <col/>
        <col/>
      </colgroup>
      <tr>
        <th rowspan="2">Mess- und Probenahme- stelle:</th>
        <th>Kennzahl</th>
        <td colspan="3">
          <xsl:call-template name="t_Kennzahl">
            <xsl:with-param name="p_Wert" select="string(@Mess_und_Probenahmestelle)"/>
          </xsl:call-template>
        </td>
      </tr>
      <tr>
        <th>Name</th>
        <td colspan="3"><xsl:value-of select="@Name_der_Mess_und_Probenahmestelle"/></td>
      </tr>
      <tr>
        <th colspan="2">Wassergewinnungsanlage:</th>
        <td colspan="3"><xsl:value-of select="@Name_der_Wassergewinnungsanlage"/></td>
      </tr>
      <tr>
        <th colspan="2">Proben-ID des Labors:</th>
        <td colspan="3">
          <xsl:choose>
            <xsl:when test="string(@Proben_ID_des_Labors) != ''">
              <xsl:value-of select="@Proben_ID_des_Labors"/>
            </xsl:when>
            <xsl:otherwise>nicht bekannt</xsl:otherwise>
          </xsl:choose>
        </td>
      </tr>
      <tr>
        <th rowspan="2">Probenahme:</th>
        <th>Datum</th>
        <td colspan="3"><xsl:value-of select="@Probenahme_Datum"/></td>
      </tr>
      <tr>
        <th>Uhrzeit</th>
        <td colspan="3"><xsl:value-of select="@Probenahme_Uhrzeit"/></td>
      </tr>
      <tr>
        <th colspan="2">Probengewinnung:</th>
        <td>
          <xsl:call-template name="t_CodeText">
            <xsl:with-param name="p_Liste" select="'Probengewinnung'"/>
            <xsl:with-param name="p_Code" select="string(@Probengewinnung)"/>
          </xsl:call-template>
        </td>
        <th>Medium:</th>
        <td>
          <xsl:call-template name="t_CodeText">
            <xsl:with-param name="p_Liste" select="'Medium'"/>
            <xsl:with-param name="p_Code" select="string(@Medium)"/>
          </xsl:call-template>
        </td>
      </tr>
      <tr>
        <th colspan="2">Messprogramm:</th>
        <td colspan="3"><xsl:value-of select="@Messprogramm"/></td>
      </tr>
      <xsl:if test="string(@Bemerkung) != ''">
        <tr>
          <th colspan="2">Bemerkung:</th>
          <td colspan="3"><xsl:value-of select="@Bemerkung"/></td>
        </tr>
      </xsl:if>
    </table>
      <div class="platz"></div>
    </div>

    <table class="werte">
      <colgroup>
        <col/>
        <col/>
        <col style="width:34%"/>
        <col style="width:50pt"/>
        <col/>
        <col/>
        <col/>
        <col style="width:24%"/>
      </colgroup>
      <thead>
        <tr>
          <th>Nr.</th>
          <th colspan="2">Parameter</th>
          <th style="width:50pt">Sonder-zeichen</th>
          <th colspan="2">Messwert/ Unterschl.</th>
          <th>Einheit</th>
          <th>Probenvorbehandlung</th>
        </tr>
      </thead>
      <tbody>
        <!-- One row per value. The rows are many, so they carry no attributes: colours and
             alignment come from the style sheet of the page by row and column position. -->
        <xsl:for-each select="W">
          <xsl:variable name="v_ParameterText" select="app:code-text($v_Referenz, 'Parameter', @Parameter)"/>
          <tr>
            <td><xsl:value-of select="position()"/></td>
            <td><xsl:value-of select="@Parameter"/></td>
            <!-- The name: the text up to the first " [" (all of it when there is none). -->
            <td><xsl:value-of select="substring-before(concat($v_ParameterText, ' ['), ' [')"/></td>
            <td><xsl:value-of select="@Sonderzeichen"/></td>
            <!-- The value split at its first "." or ",": the part before it right-aligned,
                 "," and the rest left-aligned, so that a column of values lines up on the
                 decimal comma. Without a separator the second cell stays empty. -->
            <!-- A value longer than a valid one (ten characters) may wrap, so it cannot push
                 the table past the page; only such a row carries the class. -->
            <xsl:choose>
              <xsl:when test="string-length(@Messwert) &gt; 10">
                <td class="lang"><xsl:value-of select="app:split-number(@Messwert, 1)"/></td>
                <td class="lang"><xsl:value-of select="app:split-number(@Messwert, 2)"/></td>
              </xsl:when>
              <xsl:otherwise>
                <td><xsl:value-of select="app:split-number(@Messwert, 1)"/></td>
                <td><xsl:value-of select="app:split-number(@Messwert, 2)"/></td>
              </xsl:otherwise>
            </xsl:choose>
            <!-- The unit: the text between the first "[" and the next "]". -->
            <td><xsl:value-of select="substring-before(substring-after($v_ParameterText, '['), ']')"/></td>
            <td><xsl:value-of select="app:code-text($v_Referenz, 'Probenvorbehandlung', @Probenvorbehandlung)"/></td>
          </tr>
        </xsl:for-each>
      </tbody>
    </table>
  </xsl:template>

</xsl:stylesheet>
